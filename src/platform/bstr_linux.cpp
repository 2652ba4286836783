// Over the library's own BSTR services (linux/bstr.cpp), called by their
// hidden names.
#include <algorithm>

#include "platform/allocation_gate.h"
#include "platform/bstr.h"
#include "platform/com_services.h"

namespace tolva::platform {

std::u16string_view BstrView(const BSTR text) {
  if (text == nullptr) return {};
  return {text, com::StringByteLen(text) / sizeof(OLECHAR)};
}

BSTR BstrAllocate(std::u16string_view text) {
  if (text.size() > UINT32_MAX / sizeof(OLECHAR) || !AllocationAllowed()) return nullptr;
  return com::AllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

BSTR BstrAllocateJoined(std::u16string_view first, std::u16string_view second) {
  if (first.size() > UINT32_MAX / sizeof(OLECHAR) - second.size() || !AllocationAllowed()) {
    return nullptr;
  }
  const BSTR joined =
      com::AllocStringLen(nullptr, static_cast<uint32_t>(first.size() + second.size()));
  if (joined == nullptr) return nullptr;
  std::copy(first.begin(), first.end(), joined);
  std::copy(second.begin(), second.end(), joined + first.size());
  return joined;
}

void BstrFree(BSTR text) { com::FreeString(text); }

}  // namespace tolva::platform
