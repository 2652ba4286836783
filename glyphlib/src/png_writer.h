// The debug picture of ordinal 8: an 8-bit greyscale PNG.
#pragma once

#include <cstdint>
#include <string_view>

namespace glyphlib {

// Writes width * height grey bytes, row by row from the top, to the file.
// False when the file cannot be written; a partial file is removed.
bool WriteGreyPng(std::u16string_view file_name, int width, int height, const uint8_t* pixels);

}  // namespace glyphlib
