// UTF-16 texts as callers hand them: null-terminated, of any length. Their
// code points and UTF-8 come from the tree's floor (<tolva_common/utf.h>).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphlib {

// Names and messages longer than this are cut here: nothing that long fits
// a bitmap, and the bound keeps an unterminated text from being read on and on.
inline constexpr size_t kMaxTextUnits = 4096;

// The text up to its terminator (at most kMaxTextUnits units); empty for null.
std::u16string_view BoundedText(const char16_t* text);

// True when the text is empty or holds only U+0020.
bool OnlySpaces(std::u16string_view text);

}  // namespace glyphlib
