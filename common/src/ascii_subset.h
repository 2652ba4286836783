// The conversion left when no code page can be used: ASCII passes, anything
// else becomes '?'.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace tolva::common {

inline std::string AsciiSubset(std::u16string_view text) {
  std::string ascii(text.size(), '?');
  std::transform(text.begin(), text.end(), ascii.begin(),
                 [](char16_t unit) { return unit < 0x80 ? static_cast<char>(unit) : '?'; });
  return ascii;
}

inline std::u16string AsciiSubset(std::string_view text) {
  std::u16string wide(text.size(), u'?');
  std::transform(text.begin(), text.end(), wide.begin(), [](char byte) {
    return static_cast<unsigned char>(byte) < 0x80 ? static_cast<char16_t>(byte) : u'?';
  });
  return wide;
}

}  // namespace tolva::common
