/*
 * Converts text between UTF-16, code points and UTF-8. BoundedText turns a raw pointer into a
 * view, CodePoints decodes a view by joining its surrogates, and Utf8 encodes what CodePoints
 * returns, so a lone surrogate comes out as the bytes EF BF BD. The functions share no state.
 */
#include "utf16.h"

namespace glyphlib {

std::u16string_view BoundedText(const char16_t* text) {
  if (text == nullptr) return {};
  // The bound is tested before the unit is read, so at most indexes 0 to 4095 are touched.
  size_t length = 0;
  while (length < kMaxTextUnits && text[length] != u'\0') ++length;
  return {text, length};
}

std::u32string CodePoints(std::u16string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      points.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                       (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      // The low half is used up; without this step it would be decoded again as a lone surrogate.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      points.push_back(U'\uFFFD');
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

std::u16string Utf16(char32_t code_point) {
  if (code_point < 0x10000) return std::u16string(1, static_cast<char16_t>(code_point));
  const char32_t offset = code_point - 0x10000;
  // The reverse of the pairing in CodePoints: 0x1F600 leaves offset 0xF600, which splits into 0x3D
  // and 0x200, giving D83D DE00.
  return {static_cast<char16_t>(0xD800 + (offset >> 10)),
          static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (const char32_t point : CodePoints(text)) {
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return out;
}

bool OnlySpaces(std::u16string_view text) {
  return text.find_first_not_of(u' ') == std::u16string_view::npos;
}

}  // namespace glyphlib
