// Over oleaut32, where BSTR is a wchar_t* (two bytes per unit on Windows).
#include <algorithm>
#include <climits>

#include "platform/allocation_gate.h"
#include "platform/bstr.h"

static_assert(sizeof(OLECHAR) == sizeof(char16_t));

namespace tolva::platform {

std::u16string_view BstrView(const BSTR text) {
  if (text == nullptr) return {};
  return {reinterpret_cast<const char16_t*>(text), SysStringLen(text)};
}

BSTR BstrAllocate(std::u16string_view text) {
  if (text.size() > UINT_MAX / sizeof(OLECHAR) || !AllocationAllowed()) return nullptr;
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                           static_cast<UINT>(text.size()));
}

BSTR BstrAllocateJoined(std::u16string_view first, std::u16string_view second) {
  if (first.size() > UINT_MAX / sizeof(OLECHAR) - second.size() || !AllocationAllowed()) {
    return nullptr;
  }
  const BSTR joined = SysAllocStringLen(nullptr, static_cast<UINT>(first.size() + second.size()));
  if (joined == nullptr) return nullptr;
  auto* out = reinterpret_cast<char16_t*>(joined);
  std::copy(first.begin(), first.end(), out);
  std::copy(second.begin(), second.end(), out + first.size());
  return joined;
}

void BstrFree(BSTR text) { SysFreeString(text); }

}  // namespace tolva::platform
