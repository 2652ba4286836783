/*
 * Allocates and frees the BSTRs that tests pass to exports, and converts between wide and narrow
 * text unit by unit, with no real encoding step. BstrVariable lists the strings it sees in its
 * variable and frees them from that list alone, so a string that an export replaced is still
 * freed.
 */
#include "support/bstr.h"

#include <algorithm>

namespace testing_support {

Bstr::Bstr(const std::u16string& text)
    : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                               static_cast<uint32_t>(text.size()))) {}

Bstr::Bstr(const std::string& text) {
  const auto wide = Wide(text);
  value_ = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

Bstr::~Bstr() { SysFreeString(value_); }

BstrVariable::BstrVariable(std::u16string_view text)
    : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                               static_cast<uint32_t>(text.size()))) {
  owned_.push_back(value_);
}

BstrVariable::BstrVariable(std::string_view ascii)
    : BstrVariable(std::u16string(ascii.begin(), ascii.end())) {}

BstrVariable::~BstrVariable() {
  Collect();
  for (const BSTR owned : owned_) SysFreeString(owned);
}

void BstrVariable::Collect() {
  // The search keeps a string still in the variable from being listed twice, and so freed twice.
  if (value_ != nullptr && std::find(owned_.begin(), owned_.end(), value_) == owned_.end()) {
    owned_.push_back(value_);
  }
}

BSTR* BstrVariable::get() {
  // An export may overwrite the variable, so the present string is listed first. Call get() anew
  // for each storing call.
  Collect();
  return &value_;
}

std::u16string BstrVariable::Text() const { return Units(value_); }

std::string BstrVariable::Ascii() const {
  const std::u16string text = Text();
  return std::string(text.begin(), text.end());
}

std::basic_string<TOLVA_WCHAR> Wide(const std::u16string& text) {
  return std::basic_string<TOLVA_WCHAR>(text.begin(), text.end());
}

std::basic_string<TOLVA_WCHAR> Wide(const std::string& ascii) {
  return std::basic_string<TOLVA_WCHAR>(ascii.begin(), ascii.end());
}

std::string Text(BSTR text) {
  std::string narrow;
  for (uint32_t i = 0; i < SysStringLen(text); ++i) {
    // A unit such as 0xE9 becomes one '?', so the length stays the same.
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return narrow;
}

std::u16string Units(BSTR text) {
  if (text == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

}  // namespace testing_support
