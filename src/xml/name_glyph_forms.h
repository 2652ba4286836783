// Which "NameInfo" form _XML_AddBinaryNameGlyph builds for a terminal.
#pragma once

#include <cstdint>

#include "xml/name_info.h"

namespace tolva::xml {

const NameInfoForm& NameGlyphForm(int32_t device_type, int32_t device_version);

}  // namespace tolva::xml
