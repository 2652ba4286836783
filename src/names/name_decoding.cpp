// The reading forms: what a terminal's name bytes say.
#include <tolva_common/codepage.h>

#include <algorithm>

#include "names/name_forms.h"

namespace tolva::names {
namespace {

bool WhiteSpace(char16_t unit) {
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == u'\x3000';
}

std::u16string DecodeAnsi(const uint8_t* bytes, uint32_t count) {
  const uint8_t* end = std::find(bytes, bytes + count, 0);
  const std::string_view text(reinterpret_cast<const char*>(bytes),
                              static_cast<size_t>(end - bytes));
  std::u16string name = common::MultiByteToWide(text, common::CodePage::SystemAnsi);
  if (name.size() > count) name.resize(count);
  while (!name.empty() && WhiteSpace(name.back())) name.pop_back();
  return name;
}

// Units are read byte by byte: the terminal's bytes have no alignment.
std::u16string DecodeUtf16(const uint8_t* bytes, uint32_t count) {
  std::u16string name;
  for (uint32_t i = 0; i + 1 < count; i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

}  // namespace

std::u16string DecodeName(const ReadingForm& form, const uint8_t* bytes) {
  return form.encoding == ReadingForm::Encoding::Ansi ? DecodeAnsi(bytes, form.bytes)
                                                      : DecodeUtf16(bytes, form.bytes);
}

}  // namespace tolva::names
