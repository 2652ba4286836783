// UTF-16 texts as callers hand them: null-terminated, of any length.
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

// Code points of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::u32string CodePoints(std::u16string_view text);

// UTF-16 units of one code point.
std::u16string Utf16(char32_t code_point);

// The text as UTF-8 (file names, fontconfig family names).
std::string Utf8(std::u16string_view text);

// True when the text is empty or holds only U+0020.
bool OnlySpaces(std::u16string_view text);

}  // namespace glyphlib
