// The simulator's own reading and writing of tagged text: plain <Name>value
// </Name> elements, written the way a terminal's firmware would, without
// the library's code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvasim::tagged_text {

// The value of the first <name>...</name>; nothing when there is none.
std::optional<std::string> Field(std::string_view text, std::string_view name);
// "&lt;" and "&gt;" decoded.
std::string Unescape(std::string_view value);
std::string Escape(std::string_view value);
std::string Element(std::string_view name, std::string_view value);

std::string Hex(const std::vector<uint8_t>& bytes);
bool Unhex(std::string_view digits, std::vector<uint8_t>& bytes);

// UTF-16 little-endian bytes (a binary unicode value) to UTF-8 up to the
// first NUL, and back; false for text that is not UTF-16 or UTF-8.
bool Utf16LeToUtf8(const std::vector<uint8_t>& units, std::string& text);
std::vector<uint8_t> Utf8ToUtf16Le(std::string_view text);

}  // namespace tolvasim::tagged_text
