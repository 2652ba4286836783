#include "xml/text_bytes.h"

#include <tolva_common/codepage.h>

#include <algorithm>

#include "platform/bstr.h"

namespace tolva::xml {
namespace {

// Every ANSI code page keeps ASCII as it is, and tagged text is mostly
// ASCII: such text skips the code-page converter.
bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

}  // namespace

std::string TextBytes(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  if (!IsAscii(text)) return common::WideToMultiByte(text, common::CodePage::ThreadAnsi);
  std::string bytes(text.size(), '\0');
  std::transform(text.begin(), text.end(), bytes.begin(),
                 [](char16_t unit) { return static_cast<char>(unit); });
  return bytes;
}

std::u16string BytesText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  if (!IsAscii(bytes)) return common::MultiByteToWide(bytes, common::CodePage::ThreadAnsi);
  std::u16string text(bytes.size(), u'\0');
  std::transform(bytes.begin(), bytes.end(), text.begin(),
                 [](char byte) { return static_cast<char16_t>(byte); });
  return text;
}

std::string BstrBytes(const BSTR text) { return TextBytes(platform::BstrView(text)); }

BSTR NewBstrFromBytes(std::string_view bytes) { return platform::BstrAllocate(BytesText(bytes)); }

}  // namespace tolva::xml
