// A shown message as a PNG picture: the simulator's own decoding of the
// column-by-column, four-bits-per-pixel bitmap.
#pragma once

#include <string>

#include "handlers/tagged_text/section.h"

namespace tolvasim::tagged_text {

// Grey levels, black ink on white. False when the file cannot be written.
bool WriteMessagePng(const ShownMessage& message, const std::string& file);

}  // namespace tolvasim::tagged_text
