/*
 * Renders a message into a packed 4-bit bitmap and appends the width used, the message and the
 * pixels to the host's text. The bitmap's size is checked before anything is allocated or drawn.
 * An optional debug picture is made from the same bitmap. The three elements are added in
 * sequence, each step replacing the BSTR the last one stored.
 */
#include "xml/text_glyph.h"

#include <string>
#include <vector>

#include "platform/bstr.h"
#include "xml/append_element.h"
#include "xml/font_record.h"
#include "xml/value_codec.h"

namespace tolva::xml {
namespace {

// The debug picture: one byte per pixel, row by row from the top; a 4-bit
// value v becomes v × 16, and 15 becomes 255.
std::vector<uint8_t> DebugPicture(const std::vector<uint8_t>& bitmap, int32_t width,
                                  int32_t height) {
  const auto columns = static_cast<size_t>(width);
  const auto rows = static_cast<size_t>(height);
  const size_t column_bytes = (rows + 1) / 2;
  std::vector<uint8_t> picture(columns * rows);
  for (size_t x = 0; x < columns; ++x) {
    for (size_t y = 0; y < rows; ++y) {
      // The bitmap runs column by column with two pixels a byte, the upper one in the high half.
      // At height 5 a column takes 3 bytes, so x 2, y 3 is the low half of byte 7.
      const uint8_t byte = bitmap[x * column_bytes + y / 2];
      const int level = y % 2 == 0 ? byte >> 4 : byte & 0x0F;
      picture[y * columns + x] = static_cast<uint8_t>(level == 15 ? 255 : level * 16);
    }
  }
  return picture;
}

}  // namespace

size_t GlyphBitmapBytes(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return 0;
  // 64-bit arithmetic keeps height + 1 and the product from overflowing at the largest int32_t
  // arguments.
  const uint64_t bytes = static_cast<uint64_t>(width) * ((static_cast<uint64_t>(height) + 1) / 2);
  // Hexadecimal text takes two characters a byte, so more than 262144 bytes could not fit in the
  // text.
  if (bytes * 2 > kTextCapacity) return 0;
  return static_cast<size_t>(bytes);
}

int32_t AddTextGlyph(BSTR* xml, BSTR message, int32_t width, int32_t height, BSTR font,
                     const GlyphOperations* glyphs, platform::ScreenDensity density) {
  if (xml == nullptr || glyphs == nullptr) return 0;
  const size_t bitmap_bytes = GlyphBitmapBytes(width, height);
  if (bitmap_bytes == 0) return 0;
  std::vector<uint8_t> bitmap(bitmap_bytes, 0);

  const FontDescription description = ReadFontDescription(BstrBytes(font));
  const FontRecord record = BuildFontRecord(description, density.X, density.Y);
  std::u16string text(platform::BstrView(message));
  // The renderer gets a NUL-terminated text, so the stored message is cut at the same place.
  text = text.substr(0, text.find(u'\0'));
  int32_t real_width = 0;
  glyphs->RenderFont(text.c_str(), width, height, &record, bitmap.data(), &real_width);

  if (description.DebugOut) {
    const std::vector<uint8_t> picture = DebugPicture(bitmap, width, height);
    glyphs->DumpBitmap(description.DebugOut->c_str(), width, height, picture.data());
  }

  // Each field is stored as an Add helper stores it. The texts stored between
  // the three are this call's own and are freed once replaced; the caller's
  // text stays the caller's.
  const BSTR callers = *xml;
  const auto add = [&](std::string_view tag, auto&& encode) {
    const BSTR before = *xml;
    const int32_t added = AppendElement(xml, tag, encode);
    // Starting from the caller's T0, the first add stores T1 and frees nothing, the second frees
    // T1 and the third frees T2. A failed add that leaves the pointer alone frees nothing.
    if (*xml != before && before != callers) platform::BstrFree(before);
    return added == 1;
  };
  const auto width_used = [&](ElementWriter& writer) { return EncodeInteger(writer, real_width); };
  const auto units = [&](ElementWriter& writer) { return EncodeUnits(writer, text); };
  const auto pixels = [&](ElementWriter& writer) { return EncodeBinary(writer, bitmap); };
  // The first failure stops the chain; elements added before it stay in the host's text.
  const bool all = add("GLYPH_RealWidth", width_used) && add("GLYPH_Message", units) &&
                   add("GLYPH_RawData", pixels);
  return all ? 1 : 0;
}

}  // namespace tolva::xml
