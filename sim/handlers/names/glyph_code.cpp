/*
 * Turns a glyph record's code bytes into UTF-8 text, choosing the encoding by the region's length
 * alone.
 */
#include "handlers/names/glyph_code.h"

#include "handlers/names/name_text.h"

namespace tolvasim::names {

namespace {
constexpr size_t kWideCodeRegion = 52;
}

std::string CodeRegionText(const std::vector<uint8_t>& code, uint32_t code_page) {
  // 52 bytes give 26 UTF-16 units.
  if (code.size() == kWideCodeRegion) return Utf8FromUtf16(UnitsAt(code, 0, code.size() / 2));
  return Utf8FromUtf16(Utf16FromAnsi(BytesAt(code, 0, code.size()), code_page));
}

}  // namespace tolvasim::names
