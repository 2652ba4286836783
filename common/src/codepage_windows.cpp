// The Windows code-page services. Flags stay 0, so the system's best-fit
// mappings apply as in any Windows program; what has no mapping becomes '?'.
#include <tolva_common/codepage.h>
#include <windows.h>

#include <climits>

#include "ascii_subset.h"

namespace tolva::common {
namespace {

UINT WindowsCodePage(CodePage page) {
  return page == CodePage::ThreadAnsi ? CP_THREAD_ACP : CP_ACP;
}

}  // namespace

std::string WideToMultiByte(std::u16string_view text, CodePage page) {
  if (text.empty()) return {};
  if (text.size() > INT_MAX) return AsciiSubset(text);
  const UINT code_page = WindowsCodePage(page);
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // A UTF-8 ANSI code page refuses a default character (and needs none).
  const char* default_char = "?";
  int size = WideCharToMultiByte(code_page, 0, wide, length, nullptr, 0, default_char, nullptr);
  if (size == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
    default_char = nullptr;
    size = WideCharToMultiByte(code_page, 0, wide, length, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) return AsciiSubset(text);
  std::string multi_byte(static_cast<size_t>(size), '\0');
  size = WideCharToMultiByte(code_page, 0, wide, length, multi_byte.data(), size, default_char,
                             nullptr);
  if (size <= 0) return AsciiSubset(text);
  multi_byte.resize(static_cast<size_t>(size));
  return multi_byte;
}

std::u16string MultiByteToWide(std::string_view text, CodePage page) {
  if (text.empty()) return {};
  if (text.size() > INT_MAX) return AsciiSubset(text);
  const UINT code_page = WindowsCodePage(page);
  const int length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return AsciiSubset(text);
  std::u16string wide(static_cast<size_t>(size), u'\0');
  size = MultiByteToWideChar(code_page, 0, text.data(), length,
                             reinterpret_cast<wchar_t*>(wide.data()), size);
  if (size <= 0) return AsciiSubset(text);
  wide.resize(static_cast<size_t>(size));
  return wide;
}

}  // namespace tolva::common
