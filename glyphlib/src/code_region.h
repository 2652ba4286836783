// The code region: the name as the terminal reads it back, so that a name
// sent as a bitmap can be read again as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "region_format.h"

namespace glyphlib {

// Writes exactly `size` bytes: the text in the encoding, cut at the last
// whole character that fits, the rest zero. ANSI is the system's ANSI code
// page (characters it lacks become '?'); UTF-16 is little-endian.
void FillCodeRegion(std::u16string_view text, CodeEncoding encoding, size_t size, uint8_t* out);

}  // namespace glyphlib
