// Text as names travel: UTF-8 in the state file, UTF-16 little-endian or a
// Windows ANSI code page on the wire. Characters a code page cannot hold
// become '?'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvasim::names {

std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);
std::string AnsiFromUtf16(std::u16string_view text, uint32_t code_page);
std::u16string Utf16FromAnsi(std::string_view bytes, uint32_t code_page);

// UTF-16 little-endian units up to the first zero unit (or the end).
std::u16string UnitsAt(const std::vector<uint8_t>& bytes, size_t offset, size_t units);
// Bytes up to the first zero byte (or the end).
std::string BytesAt(const std::vector<uint8_t>& bytes, size_t offset, size_t count);

}  // namespace tolvasim::names
