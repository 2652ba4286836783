#include "code_region.h"

#include <tolva_common/codepage.h>
#include <tolva_common/utf.h>

#include <cstring>
#include <string>

namespace glyphlib {

using tolva::common::CodePoints;
using tolva::common::Utf16FromCodePoint;

void FillCodeRegion(std::u16string_view text, CodeEncoding encoding, size_t size, uint8_t* out) {
  std::memset(out, 0, size);
  size_t used = 0;
  for (const char32_t character : CodePoints(text)) {
    const std::u16string units = Utf16FromCodePoint(character);
    if (encoding == CodeEncoding::Utf16) {
      if (used + units.size() * 2 > size) break;
      for (const char16_t unit : units) {
        out[used++] = static_cast<uint8_t>(unit & 0xFF);
        out[used++] = static_cast<uint8_t>(unit >> 8);
      }
    } else {
      // One character at a time, so that a double-byte character is never cut
      // in half (the ANSI code pages keep no shift state between characters).
      const std::string bytes =
          tolva::common::WideToMultiByte(units, tolva::common::CodePage::SystemAnsi);
      if (used + bytes.size() > size) break;
      std::memcpy(out + used, bytes.data(), bytes.size());
      used += bytes.size();
    }
  }
}

}  // namespace glyphlib
