// What a glyph record's code region says (docs/glyphs.md): the name's text
// as the family reads it back, ANSI bytes in the terminal's code page in the
// 10-, 22- and 26-byte regions, UTF-16 little-endian in the 52-byte one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvasim::names {

// The text in UTF-8.
std::string CodeRegionText(const std::vector<uint8_t>& code, uint32_t code_page);

}  // namespace tolvasim::names
