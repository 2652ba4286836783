// Arbitrary text and tag names through the field finder and every reader:
// the input is a tag, a 0x00 byte, then the text (bytes, widened one by
// one, so that every unit below 0x100 occurs). Nothing may be read or
// written outside the text or the reader's buffer, whatever the text holds.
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
  std::u16string units(bytes.begin(), bytes.end());
  for (char16_t& unit : units) unit = static_cast<unsigned char>(unit);
  return SysAllocStringLen(units.data(), static_cast<uint32_t>(units.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view tag = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? "" : input.substr(split + 1);

  if (const auto value = tolva::xml::FindField(text, tag)) {
    // The value lies inside the text.
    if (value->data() < text.data() || value->data() + value->size() > text.data() + text.size()) {
      __builtin_trap();
    }
    tolva::xml::DecodeInteger(*value);
    tolva::xml::DecodeString(*value);
  }

  BSTR xml = Widen(text);
  BSTR name = Widen(tag);
  _XML_ParseInt(&xml, name);
  _XML_ParseBoolean(&xml, name);
  BSTR out = nullptr;
  if (_XML_ParseString(&xml, name, &out) == 1) SysFreeString(out);
  std::vector<uint8_t> buffer(7);
  _XML_ParseBinaryByte(&xml, name, buffer.data(), static_cast<int32_t>(buffer.size()));
  out = nullptr;
  if (_XML_ParseBinaryUnicode(&xml, name, &out, 9) == 1) SysFreeString(out);
  out = nullptr;
  if (_XML_ParseMultiUnicode(&xml, name, &out, 11) == 1) SysFreeString(out);
  // And one element added behind it.
  BSTR before = xml;
  _XML_AddString(&xml, name, name);
  if (xml != before) SysFreeString(xml);
  SysFreeString(before);
  SysFreeString(name);
  return 0;
}
