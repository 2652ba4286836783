// Appending one element to a host's BSTR text, as every Add helper and the
// glyph exports do.
#pragma once

#include <tolva_com.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "xml/ascii_text.h"
#include "xml/tagged_text.h"
#include "xml/text_bytes.h"

namespace tolva::xml {

// Appends <tag>value</tag> CR LF, the value written by encode(writer), and
// stores the text as far as it got as a new BSTR in *xml (the old string
// stays the caller's). 1 only when the whole element was written; 0 with
// *xml unchanged when memory for the new string runs out. A text already
// past the capacity is stored back as it was, with 0.
template <typename Encode>
int32_t AppendElement(BSTR* xml, std::string_view tag, Encode&& encode) {
  const std::u16string_view units = platform::BstrView(*xml);
  if (const AsciiScan scan = ScanAscii(units); scan.ascii) {
    // Plain ASCII, as tagged text mostly is: the text's units are its
    // bytes, so only the element goes through the code page, and the new
    // string is the old units and the element's, copied once.
    const std::u16string_view ascii = units.substr(0, scan.length);
    std::string element;
    bool whole = false;
    if (ascii.size() <= kTextCapacity) {
      ElementWriter writer(element, tag, kTextCapacity - ascii.size());
      whole = !writer.Failed() && encode(writer) && writer.Close();
    }
    const BSTR result = platform::BstrAllocateJoined(ascii, BytesText(element));
    if (result == nullptr) return 0;
    *xml = result;
    return whole ? 1 : 0;
  }
  std::string text = BstrBytes(*xml);
  bool whole = false;
  if (text.size() <= kTextCapacity) {
    text.reserve(kTextCapacity);
    ElementWriter writer(text, tag);
    whole = !writer.Failed() && encode(writer) && writer.Close();
  }
  const BSTR result = NewBstrFromBytes(text);
  if (result == nullptr) return 0;
  *xml = result;
  return whole ? 1 : 0;
}

}  // namespace tolva::xml
