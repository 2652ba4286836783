// The _XML_Parse* exports: one field read out of a host's tagged text. A
// field that cannot be delivered is reported (field_failure.h), never
// guessed.
#include <tolva.h>

#include <span>
#include <string>

#include "frame/machine_call.h"
#include "platform/bstr.h"
#include "xml/field_failure.h"
#include "xml/tagged_text.h"
#include "xml/text_bytes.h"
#include "xml/value_codec.h"

using namespace tolva::xml;

namespace {

// Runs read(value) on the field's value; a missing field fails the export.
// refused: an argument the export cannot work with (a null out-pointer or
// buffer), which fails it before the text is read.
template <typename Read>
int32_t ReadField(BSTR* xml, BSTR tag, bool refused, Read&& read) {
  return FieldExport(0, [&](bool& failed) -> int32_t {
    if (xml == nullptr || refused) return 0;
    const std::string text = BstrBytes(*xml);
    const std::optional<std::string_view> value = FindField(text, BstrBytes(tag));
    if (!value) {
      failed = true;
      return 0;
    }
    return read(*value, failed);
  });
}

// Stores text as a new BSTR through out; 0 when memory runs out.
int32_t StoreText(BSTR* out, std::u16string_view text) {
  const BSTR result = tolva::platform::BstrAllocate(text);
  if (result == nullptr) return 0;
  *out = result;
  return 1;
}

size_t ByteLength(int32_t length) { return length > 0 ? static_cast<size_t>(length) : 0; }

}  // namespace

int32_t _XML_ParseInt(BSTR* xml, BSTR tag) {
  return ReadField(xml, tag, false,
                   [](std::string_view value, bool&) { return DecodeInteger(value); });
}

int32_t _XML_ParseBoolean(BSTR* xml, BSTR tag) {
  return ReadField(xml, tag, false, [](std::string_view value, bool&) -> int32_t {
    return DecodeInteger(value) != 0 ? 1 : 0;
  });
}

int32_t _XML_ParseString(BSTR* xml, BSTR tag, BSTR* value) {
  return ReadField(xml, tag, value == nullptr, [&](std::string_view field, bool&) {
    return StoreText(value, BytesText(DecodeString(field)));
  });
}

int32_t _XML_ParseBinaryByte(BSTR* xml, BSTR tag, void* data, int32_t length) {
  void* buffer = tolva::RawMemory(data);
  return ReadField(xml, tag, buffer == nullptr,
                   [&](std::string_view field, bool& failed) -> int32_t {
                     const std::span out(static_cast<uint8_t*>(buffer), ByteLength(length));
                     if (DecodeBinary(field, out) != BinaryResult::Decoded) failed = true;
                     return failed ? 0 : 1;
                   });
}

int32_t _XML_ParseBinaryUnicode(BSTR* xml, BSTR tag, BSTR* text, int32_t length) {
  return ReadField(xml, tag, text == nullptr, [&](std::string_view field, bool& failed) -> int32_t {
    std::u16string units;
    if (DecodeUnits(field, ByteLength(length), units) != BinaryResult::Decoded) {
      failed = true;
      return 0;
    }
    return StoreText(text, units);
  });
}

int32_t _XML_ParseMultiUnicode(BSTR* xml, BSTR tag, BSTR* text, int32_t length) {
  return ReadField(xml, tag, text == nullptr, [&](std::string_view field, bool& failed) -> int32_t {
    std::string bytes;
    if (DecodeByteString(field, ByteLength(length), bytes) != BinaryResult::Decoded) {
      failed = true;
      return 0;
    }
    return StoreText(text, BytesText(bytes));
  });
}

#ifndef _WIN32
// The other names of the same entry points (on Windows, the .def gives them).
extern "C" TOLVA_API int32_t _XML_ParseLong(BSTR*, BSTR) __attribute__((alias("_XML_ParseInt")));
extern "C" TOLVA_API int32_t _XML_ParseBinaryWord(BSTR*, BSTR, void*, int32_t)
    __attribute__((alias("_XML_ParseBinaryByte")));
extern "C" TOLVA_API int32_t _XML_ParseBinaryLong(BSTR*, BSTR, void*, int32_t)
    __attribute__((alias("_XML_ParseBinaryByte")));
#endif
