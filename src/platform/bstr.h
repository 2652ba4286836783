// BSTR handling inside the library: reading what a host hands in and
// allocating what the host receives (and frees with SysFreeString).
#pragma once

#include <tolva_com.h>

#include <string_view>

namespace tolva::platform {

// The text of a BSTR by its length prefix; a null BSTR is the empty string.
// Never frees or reallocates: a host may have built it on its stack.
std::u16string_view BstrView(const BSTR text);

// A new BSTR holding text, or null when memory runs out.
BSTR BstrAllocate(std::u16string_view text);

// A new BSTR holding first and then second, or null when memory runs out.
BSTR BstrAllocateJoined(std::u16string_view first, std::u16string_view second);

void BstrFree(BSTR text);

}  // namespace tolva::platform
