// The writing forms: the record a terminal takes for a name.
#include <algorithm>
#include <array>
#include <cstring>

#include "names/glyph_library.h"
#include "names/name_forms.h"
#include "terminal/name_cut.h"

namespace tolva::names {
namespace {

// Room the glyph library may fill, larger than any region it is asked for,
// so that the record only ever receives the region's own size.
constexpr size_t kScratchBitmap = 1024;
constexpr size_t kScratchCode = 128;

void PutLittleEndian(std::vector<uint8_t>& record, uint32_t offset, uint32_t value,
                     uint32_t width) {
  for (uint32_t i = 0; i < width; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(const RecordLayout& layout, std::u16string_view name, std::vector<uint8_t>& record) {
  name = CutName(name, layout.text_units);
  for (size_t i = 0; i < name.size(); ++i) {
    PutLittleEndian(record, layout.text_offset + static_cast<uint32_t>(2 * i), name[i], 2);
  }
}

BuildResult PutGlyphs(const RecordLayout& layout, std::u16string_view name, bool prepare,
                      std::vector<uint8_t>& record) {
  if (!glyph::Available()) return BuildResult::NoGlyphLibrary;
  const std::u16string text(name);
  if (prepare && glyph::GlyphTextNeedsPrep(text.c_str()) &&
      !glyph::GlyphPrepareText(text.c_str())) {
    return BuildResult::PreparationFailed;
  }
  std::array<uint8_t, kScratchBitmap> bitmap{};
  std::array<uint8_t, kScratchCode> code{};
  int32_t first = 0;
  int32_t second = 0;
  const int32_t size = layout.size_selector;
  switch (layout.renderer) {
    case Renderer::Plain:
      glyph::GlyphRenderPlain(text.c_str(), bitmap.data(), code.data(), size);
      break;
    case Renderer::WithWidth:
      glyph::GlyphRenderWithWidth(text.c_str(), bitmap.data(), code.data(), &first, size);
      break;
    case Renderer::WithMetrics:
      glyph::GlyphRenderWithMetrics(text.c_str(), bitmap.data(), code.data(), &first, &second,
                                    size);
      break;
    case Renderer::WithMetricsAlt:
      glyph::GlyphRenderWithMetricsAlt(text.c_str(), bitmap.data(), code.data(), &first, &second,
                                       size);
      break;
  }
  std::memcpy(record.data() + layout.code_offset, code.data(), layout.code_bytes);
  std::memcpy(record.data() + layout.bitmap_offset, bitmap.data(), layout.bitmap_bytes);
  if (layout.first_value_offset != 0) {
    PutLittleEndian(record, layout.first_value_offset, static_cast<uint32_t>(first), 4);
  }
  if (layout.second_value_offset != 0) {
    PutLittleEndian(record, layout.second_value_offset, static_cast<uint32_t>(second), 4);
  }
  return BuildResult::Built;
}

}  // namespace

bool BlankName(std::u16string_view name) {
  return std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit == u' '; });
}

BuildResult BuildRecord(const RecordLayout& layout, uint32_t number, std::u16string_view name,
                        bool prepare, std::vector<uint8_t>& record) {
  record.assign(layout.size, 0);
  PutLittleEndian(record, 0, number, layout.number_bytes);
  name = name.substr(0, name.find(u'\0'));  // a name ends at its first NUL in every form
  if (BlankName(name)) return BuildResult::Built;
  if (!layout.glyph) {
    PutText(layout, name, record);
    return BuildResult::Built;
  }
  return PutGlyphs(layout, name, prepare, record);
}

}  // namespace tolva::names
