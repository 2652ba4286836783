#include "utf16.h"

namespace glyphlib {

std::u16string_view BoundedText(const char16_t* text) {
  if (text == nullptr) return {};
  // The bound is tested before the unit is read, so at most indexes 0 to 4095 are touched.
  size_t length = 0;
  while (length < kMaxTextUnits && text[length] != u'\0') ++length;
  return {text, length};
}

bool OnlySpaces(std::u16string_view text) {
  return text.find_first_not_of(u' ') == std::u16string_view::npos;
}

}  // namespace glyphlib
