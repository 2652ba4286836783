#include "xml/name_info.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "terminal/name_cut.h"

namespace tolva::xml {
namespace {

bool NothingToRender(std::u16string_view name) {
  return std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit == u' '; });
}

// Writes value low byte first, so 0x0102 is stored as 02 01 00 00; kNoValue means the form has no
// place for it.
void PutValue(std::vector<uint8_t>& record, size_t offset, int32_t value) {
  if (offset == kNoValue) return;
  for (size_t i = 0; i < 4; ++i) {
    record[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
}

}  // namespace

NameInfoResult BuildNameInfo(const NameInfoForm& form, std::u16string_view name,
                             const GlyphOperations* glyphs, std::vector<uint8_t>& record) {
  record.assign(form.Size, 0);
  name = name.substr(0, name.find(u'\0'));
  if (NothingToRender(name)) return NameInfoResult::Built;
  if (form.Rendering == NameRendering::TextUnits) {
    const std::u16string_view units = CutName(name, form.CodeSize / 2);
    for (size_t i = 0; i < units.size(); ++i) {
      record[form.CodeOffset + 2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
      record[form.CodeOffset + 2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return NameInfoResult::Built;
  }
  if (glyphs == nullptr) return NameInfoResult::NoGlyphLibrary;
  const std::u16string text(name);  // the glyph library takes a terminated text
  if (form.PrepCheck && glyphs->NeedsPrep(text.c_str()) && !glyphs->Prepare(text.c_str())) {
    return NameInfoResult::PreparationFailed;
  }
  uint8_t* bitmap = record.data() + form.BitmapOffset;
  uint8_t* code = record.data() + form.CodeOffset;
  int32_t first = 0;
  int32_t second = 0;
  switch (form.Rendering) {
    case NameRendering::Plain:
      glyphs->RenderPlain(text.c_str(), bitmap, code, form.SizeSelector);
      break;
    case NameRendering::WithWidth:
      glyphs->RenderWithWidth(text.c_str(), bitmap, code, &first, form.SizeSelector);
      break;
    case NameRendering::WithMetrics:
      glyphs->RenderWithMetrics(text.c_str(), bitmap, code, &first, &second, form.SizeSelector);
      break;
    case NameRendering::WithMetricsAlt:
      glyphs->RenderWithMetricsAlt(text.c_str(), bitmap, code, &first, &second, form.SizeSelector);
      break;
    case NameRendering::TextUnits:
      break;
  }
  PutValue(record, form.FirstValue, first);
  PutValue(record, form.SecondValue, second);
  return NameInfoResult::Built;
}

}  // namespace tolva::xml
