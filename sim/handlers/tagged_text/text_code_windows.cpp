// The text conversions of tagged-text values by the Windows code page
// functions: UTF-8 that encodes no character becomes U+FFFD.
#include <windows.h>

#include "handlers/tagged_text/fields.h"

namespace tolvasim::tagged_text {

bool Utf16LeToUtf8(const std::vector<uint8_t>& units, std::string& text) {
  std::wstring wide;
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    const auto unit = static_cast<wchar_t>(units[i] | units[i + 1] << 8);
    if (unit == 0) break;
    wide += unit;
  }
  text.clear();
  if (wide.empty()) return true;
  // Unpaired surrogates are no text: refused, as iconv refuses them.
  const int count = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), count, nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0) return false;
  text.assign(static_cast<size_t>(size), '\0');
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), count, text.data(), size,
                             nullptr, nullptr) == size;
}

std::vector<uint8_t> Utf8ToUtf16Le(std::string_view text) {
  std::vector<uint8_t> bytes;
  if (text.empty()) return bytes;
  const int count = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), count, nullptr, 0);
  if (size <= 0) return bytes;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), count, wide.data(), size);
  for (const wchar_t unit : wide) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

}  // namespace tolvasim::tagged_text
