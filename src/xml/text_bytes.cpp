#include "xml/text_bytes.h"

#include <tolva_common/codepage.h>

#include "platform/bstr.h"
#include "xml/ascii_text.h"

namespace tolva::xml {

std::string TextBytes(std::u16string_view text) {
  if (std::optional<std::string> bytes = NarrowAscii(text)) return std::move(*bytes);
  return common::WideToMultiByte(text.substr(0, ScanAscii(text).length),
                                 common::CodePage::ThreadAnsi);
}

std::u16string BytesText(std::string_view bytes) {
  const AsciiScan scan = ScanAscii(bytes);
  bytes = bytes.substr(0, scan.length);
  if (!scan.ascii) return common::MultiByteToWide(bytes, common::CodePage::ThreadAnsi);
  std::u16string text(bytes.size(), u'\0');
  WidenAscii(bytes, text.data());
  return text;
}

std::string BstrBytes(const BSTR text) { return TextBytes(platform::BstrView(text)); }

// BytesText stops at the first NUL, so the new BSTR never holds what follows one.
BSTR NewBstrFromBytes(std::string_view bytes) { return platform::BstrAllocate(BytesText(bytes)); }

}  // namespace tolva::xml
