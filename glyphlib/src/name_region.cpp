/*
 * Renders one name into its two regions. The format found for the operation and size fixes the row
 * count, the column limit and both byte counts, so it is looked up before anything is written. The
 * bitmap and the code region are then filled from the same text.
 */
#include "name_region.h"

#include <algorithm>
#include <cstring>

#include "bit_packing.h"
#include "code_region.h"
#include "text_renderer.h"
#include "utf16.h"

namespace glyphlib {

bool RenderNameRegions(Operation operation, std::u16string_view text, int32_t size, uint8_t* bitmap,
                       uint8_t* code, NameMetrics& metrics) {
  const RegionFormat* format = FindRegionFormat(operation, size);
  if (format == nullptr || bitmap == nullptr || code == nullptr) return false;
  metrics = {};
  // Blank text is never rendered: both regions are zeroed and the metrics stay 0.
  if (OnlySpaces(text)) {
    std::memset(bitmap, 0, format->bitmap_bytes);
    std::memset(code, 0, format->code_bytes);
    return true;
  }
  FontRequest font;
  font.face = NameFace();
  font.height = format->rows;
  font.monochrome = true;
  const RenderedLine line = RenderLine(text, font, format->rows);
  // With 128 columns, a 150-pixel picture gives 128 used, and a right-to-left name is packed from
  // column 22.
  const int used = std::min(line.picture.width(), format->columns);
  // A name too wide keeps its beginning: the left end of a left-to-right
  // name, the right end of a right-to-left one.
  const int first_column = line.right_to_left ? line.picture.width() - used : 0;
  PackOneBit(line.picture, first_column, format->columns, format->rows, bitmap);
  FillCodeRegion(text, format->code_encoding, format->code_bytes, code);
  metrics.width = used;
  metrics.advance = line.advance;
  return true;
}

}  // namespace glyphlib
