#include "xml/font_record.h"

#include <glyphlib.h>

#include <algorithm>
#include <cstddef>

#include "platform/mul_div.h"
#include "terminal/name_cut.h"
#include "xml/tagged_text.h"
#include "xml/text_bytes.h"
#include "xml/value_codec.h"

namespace tolva::xml {
namespace {

// The record goes to the glyph library as its own font record is laid out.
static_assert(sizeof(FontRecord) == sizeof(glyphlib_font_record));
// Equal size alone would not catch fields that had swapped places, so two offsets are checked as
// well.
static_assert(offsetof(FontRecord, Weight) == offsetof(glyphlib_font_record, weight));
static_assert(offsetof(FontRecord, FaceName) == offsetof(glyphlib_font_record, face_name));

constexpr size_t kFaceNameUnits = 31;  // and a NUL

// An empty result means the tag is missing, which keeps it apart from a field whose value is 0.
std::optional<int32_t> Integer(std::string_view text, std::string_view tag) {
  const std::optional<std::string_view> value = FindField(text, tag);
  if (!value) return std::nullopt;
  return DecodeInteger(*value);
}

std::optional<std::u16string> String(std::string_view text, std::string_view tag) {
  const std::optional<std::string_view> value = FindField(text, tag);
  if (!value) return std::nullopt;
  return BytesText(DecodeString(*value));
}

}  // namespace

FontDescription ReadFontDescription(std::string_view text) {
  FontDescription font;
  if (auto face = String(text, "FaceName")) font.FaceName = CutName(*face, kFaceNameUnits);
  font.DebugOut = String(text, "DebugOut");
  font.Height = Integer(text, "Height").value_or(font.Height);
  font.Width = Integer(text, "Width").value_or(font.Width);
  font.Weight = Integer(text, "Weight").value_or(font.Weight);
  font.Italic = Integer(text, "Italic").value_or(0) != 0;
  font.Underline = Integer(text, "Underline").value_or(0) != 0;
  font.StrikeOut = Integer(text, "StrikeOut").value_or(0) != 0;
  return font;
}

FontRecord BuildFontRecord(const FontDescription& font, int32_t ppi_x, int32_t ppi_y) {
  FontRecord record{};
  // Sizes are in points, 72 to the inch: height 12 at 96 ppi gives -16.
  record.Height = -platform::MulDiv(font.Height, ppi_y, 72);
  record.Width = -platform::MulDiv(font.Width, ppi_x, 72);
  record.Weight = font.Weight;
  record.Italic = font.Italic ? 1 : 0;
  record.Underline = font.Underline ? 1 : 0;
  record.StrikeOut = font.StrikeOut ? 1 : 0;
  record.CharSet = kDefaultCharset;
  record.Quality = kClearTypeQuality;
  // Clipped here too, since a description need not come from ReadFontDescription. The record
  // starts zeroed, so the units after a short name are already NUL.
  const size_t units = std::min(font.FaceName.size(), kFaceNameUnits);
  std::copy_n(font.FaceName.begin(), units, record.FaceName);
  return record;
}

}  // namespace tolva::xml
