#include "font_bitmap.h"

#include <algorithm>

#include "bit_packing.h"
#include "text_renderer.h"

namespace glyphlib {
namespace {

FontRequest RequestOf(const glyphlib_font_record& record) {
  FontRequest font;
  size_t length = 0;
  while (length < std::size(record.face_name) && record.face_name[length] != u'\0') ++length;
  font.face.assign(record.face_name, length);
  font.height = record.height;
  font.width = record.width < 0 ? -record.width : record.width;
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
