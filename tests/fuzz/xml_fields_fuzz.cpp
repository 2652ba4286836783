// libFuzzer target: arbitrary text and tag names through the field finder
// and every reader export. The input is a tag, a 0x00 byte, then the text
// (bytes, widened one by one, so that every unit below 0x100 occurs).
// Nothing may be read or written outside the text or a reader's buffer.
#include <tolva.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml/tagged_text.h"
#include "xml/value_codec.h"

namespace {

BSTR Widen(std::string_view bytes) {
  std::u16string units;
  for (const char byte : bytes) units += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()),
                           static_cast<uint32_t>(units.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string tag = input.substr(0, split);
  const std::string text = split == std::string::npos ? "" : input.substr(split + 1);

  if (const auto value = tolva::xml::FindField(text, tag)) {
    if (value->data() < text.data() || value->data() + value->size() > text.data() + text.size()) {
      __builtin_trap();  // the value lies inside the text
    }
  }

  BSTR xml = Widen(text);
  BSTR name = Widen(tag);
  _XML_ParseInt(&xml, name);
  _XML_ParseBoolean(&xml, name);
  BSTR out = nullptr;
  if (_XML_ParseString(&xml, name, &out) == 1) SysFreeString(out);
  std::vector<uint8_t> buffer(7);  // exactly its size: a write past it is caught
  _XML_ParseBinaryByte(&xml, name, buffer.data(), static_cast<int32_t>(buffer.size()));
  out = nullptr;
  if (_XML_ParseBinaryUnicode(&xml, name, &out, 9) == 1) SysFreeString(out);
  out = nullptr;
  if (_XML_ParseMultiUnicode(&xml, name, &out, 11) == 1) SysFreeString(out);
  // And one element added behind the text.
  BSTR before = xml;
  _XML_AddString(&xml, name, name);
  if (xml != before) SysFreeString(xml);
  SysFreeString(before);
  SysFreeString(name);
  return 0;
}
