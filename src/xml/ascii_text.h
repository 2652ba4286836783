// Plain-ASCII text, the usual tagged text, taken without the code-page
// converter: every ANSI code page keeps ASCII as it is, and in every one a
// byte below 0x80 is a character of its own (never part of a multi-byte
// one), so ASCII text joins other text without changing either's meaning.
// The scans go a vector register at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::xml {

// Where the text's first NUL is (its length when it has none) and whether
// every unit before it is ASCII.
struct AsciiScan {
  size_t length;
  bool ascii;
};
AsciiScan ScanAscii(std::u16string_view text);
AsciiScan ScanAscii(std::string_view bytes);

// The units up to the first NUL as bytes, scanned and narrowed in one pass,
// when every one of them is ASCII.
std::optional<std::string> NarrowAscii(std::u16string_view text);

// ASCII bytes as UTF-16 units, written to out (room for bytes.size()).
void WidenAscii(std::string_view bytes, char16_t* out);

}  // namespace tolva::xml
