/*
 * Gives the tests strings in the form the exports take: Bstr allocates on construction and frees
 * on destruction, and Wide copies UTF-16 units one by one.
 */
#include "bstr_fixture.h"

namespace testing_support {

// The length is passed explicitly, so a NUL inside the text does not cut it short.
Bstr::Bstr(const std::u16string& text)
    : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                               static_cast<uint32_t>(text.size()))) {}

Bstr::~Bstr() { SysFreeString(value_); }

std::basic_string<TOLVA_WCHAR> Wide(const std::u16string& text) {
  return std::basic_string<TOLVA_WCHAR>(text.begin(), text.end());
}

}  // namespace testing_support
