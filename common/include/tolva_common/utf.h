// UTF-16 texts, as hosts and terminals hold them, and UTF-8, as files,
// command lines and the system's font and file names do. Malformed input
// never stops a conversion: what encodes no character becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tolva::common {

// Code points of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::u32string CodePoints(std::u16string_view text);

// UTF-16 units of one code point.
std::u16string Utf16FromCodePoint(char32_t code_point);

// Lone surrogates become U+FFFD (EF BF BD), which UTF-8 can hold.
std::string Utf8FromUtf16(std::u16string_view text);

// Each byte that starts no complete sequence becomes one U+FFFD, and the
// text goes on at the next byte; so do encoded surrogates and code points
// past U+10FFFF. Overlong forms ("\xC0\x80") give the code point they spell.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace tolva::common
