#include "font_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "bit_packing.h"
#include "text_renderer.h"

namespace glyphlib {
namespace {

// Letters larger than this are cut to a corner of any bitmap a terminal
// shows; the bound keeps a hostile record from asking for gigabyte glyphs.
constexpr int64_t kMaxFontPixels = 2048;

int Bounded(int64_t value) {
  return static_cast<int>(std::clamp(value, -kMaxFontPixels, kMaxFontPixels));
}

FontRequest RequestOf(const glyphlib_font_record& record) {
  FontRequest font;
  size_t length = 0;
  while (length < std::size(record.face_name) && record.face_name[length] != u'\0') ++length;
  font.face.assign(record.face_name, length);
  font.height = Bounded(record.height);
  font.width = Bounded(record.width < 0 ? -int64_t{record.width} : int64_t{record.width});
  font.weight = record.weight > 0 ? record.weight : 400;
  font.italic = record.italic != 0;
  font.underline = record.underline != 0;
  font.strike_out = record.strike_out != 0;
  return font;
}

}  // namespace

int32_t RenderFontBitmap(std::u16string_view message, int32_t width, int32_t height,
                         const glyphlib_font_record& record, uint8_t* bitmap) {
  const RenderedLine line = RenderLine(message, RequestOf(record), height);
  const int used = std::min(line.picture.width(), width);
  const int first_column = line.right_to_left ? line.picture.width() - used : 0;
  PackNibbles(line.picture, first_column, width, height, bitmap);
  return used;
}

}  // namespace glyphlib
