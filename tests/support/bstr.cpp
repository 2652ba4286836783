#include "support/bstr.h"

namespace testing_support {

Bstr::Bstr(const std::u16string& text)
    : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                               static_cast<uint32_t>(text.size()))) {}

Bstr::Bstr(const std::string& text) {
  const auto wide = Wide(text);
  value_ = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

Bstr::~Bstr() { SysFreeString(value_); }

std::basic_string<TOLVA_WCHAR> Wide(const std::u16string& text) {
  return std::basic_string<TOLVA_WCHAR>(text.begin(), text.end());
}

std::basic_string<TOLVA_WCHAR> Wide(const std::string& ascii) {
  return std::basic_string<TOLVA_WCHAR>(ascii.begin(), ascii.end());
}

std::string Text(BSTR text) {
  std::string narrow;
  for (uint32_t i = 0; i < SysStringLen(text); ++i) {
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return narrow;
}

std::u16string Units(BSTR text) {
  if (text == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

}  // namespace testing_support
