// The _XML_Add* exports: one element appended to a host's tagged text.
#include <tolva.h>

#include <span>
#include <string>

#include "frame/export.h"
#include "frame/machine_call.h"
#include "platform/bstr.h"
#include "xml/append_element.h"
#include "xml/tagged_text.h"
#include "xml/text_bytes.h"
#include "xml/value_codec.h"

using namespace tolva::xml;

namespace {

// One element under the host's tag name, inside the firewall.
template <typename Encode>
int32_t AddField(BSTR* xml, BSTR tag, Encode&& encode) {
  return tolva::Firewall(0, [&]() -> int32_t {
    if (xml == nullptr) return 0;
    return AppendElement(xml, BstrBytes(tag), encode);
  });
}

}  // namespace

int32_t _XML_AddInt(BSTR* xml, BSTR tag, int32_t value) {
  return AddField(xml, tag, [&](ElementWriter& writer) { return EncodeInteger(writer, value); });
}

int32_t _XML_AddBoolean(BSTR* xml, BSTR tag, int32_t value) {
  return AddField(xml, tag, [&](ElementWriter& writer) { return writer.Put(value ? '1' : '0'); });
}

int32_t _XML_AddString(BSTR* xml, BSTR tag, BSTR value) {
  return tolva::Firewall(0, [&] {
    const std::string bytes = BstrBytes(value);
    return AddField(xml, tag, [&](ElementWriter& writer) { return EncodeString(writer, bytes); });
  });
}

int32_t _XML_AddBinaryByte(BSTR* xml, BSTR tag, void* data, int32_t length) {
  const void* buffer = tolva::RawMemory(data);
  // Nothing to read the bytes from: refused before the text is touched.
  if (length < 0 || (buffer == nullptr && length != 0)) return 0;
  const std::span bytes(static_cast<const uint8_t*>(buffer), static_cast<size_t>(length));
  return AddField(xml, tag, [&](ElementWriter& writer) { return EncodeBinary(writer, bytes); });
}

int32_t _XML_AddBinaryUnicode(BSTR* xml, BSTR tag, BSTR* value) {
  std::u16string_view units = tolva::platform::BstrView(value != nullptr ? *value : nullptr);
  units = units.substr(0, units.find(u'\0'));
  return AddField(xml, tag, [&](ElementWriter& writer) { return EncodeUnits(writer, units); });
}

#ifndef _WIN32
// The other names of the same entry points (on Windows, the .def gives them).
extern "C" TOLVA_API int32_t _XML_AddLong(BSTR*, BSTR, int32_t)
    __attribute__((alias("_XML_AddInt")));
extern "C" TOLVA_API int32_t _XML_AddBinaryWord(BSTR*, BSTR, void*, int32_t)
    __attribute__((alias("_XML_AddBinaryByte")));
extern "C" TOLVA_API int32_t _XML_AddBinaryLong(BSTR*, BSTR, void*, int32_t)
    __attribute__((alias("_XML_AddBinaryByte")));
#endif
