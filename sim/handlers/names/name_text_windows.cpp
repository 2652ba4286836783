// The conversions by the Windows code page functions. What the target
// cannot hold becomes '?' (no best-fit look-alikes); UTF-8 and UTF-16 that
// do not encode a character become U+FFFD.
#include <windows.h>

#include "handlers/names/name_text.h"

namespace tolvasim::names {
namespace {

std::string FromUtf16(std::u16string_view text, UINT code_page) {
  if (text.empty()) return {};
  const auto* units = reinterpret_cast<const wchar_t*>(text.data());
  const int count = static_cast<int>(text.size());
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* question = utf8 ? nullptr : "?";
  const int size =
      WideCharToMultiByte(code_page, flags, units, count, nullptr, 0, question, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, units, count, bytes.data(), size, question, nullptr);
  return bytes;
}

std::u16string ToUtf16(std::string_view bytes, UINT code_page) {
  if (bytes.empty()) return {};
  const int count = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(code_page, 0, bytes.data(), count, nullptr, 0);
  if (size <= 0) return {};
  std::u16string text(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(text.data()),
                      size);
  return text;
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) { return FromUtf16(text, CP_UTF8); }

std::u16string Utf16FromUtf8(std::string_view text) { return ToUtf16(text, CP_UTF8); }

std::string AnsiFromUtf16(std::u16string_view text, uint32_t code_page) {
  return FromUtf16(text, code_page);
}

std::u16string Utf16FromAnsi(std::string_view bytes, uint32_t code_page) {
  return ToUtf16(bytes, code_page);
}

}  // namespace tolvasim::names
