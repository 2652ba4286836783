/*
 * Packs a window of a grey picture into bitmap columns, at one bit or four per pixel. Each
 * column's bytes are zeroed before ink is OR-ed in, so the buffer may hold old data and the
 * padding below the last row comes out zero.
 */
#include "bit_packing.h"

namespace glyphlib {

void PackOneBit(const Coverage& picture, int first_column, int columns, int rows, uint8_t* out) {
  const size_t column_bytes = (static_cast<size_t>(rows) + 7) / 8;
  for (int x = 0; x < columns; ++x) {
    uint8_t* column = out + static_cast<size_t>(x) * column_bytes;
    for (size_t i = 0; i < column_bytes; ++i) column[i] = 0;
    for (int y = 0; y < rows; ++y) {
      if (picture.At(first_column + x, y) >= kInkThreshold) {
        // Row 10 lands in byte 1 with mask 0x80 >> 2, which is 0x20.
        column[y / 8] = static_cast<uint8_t>(column[y / 8] | (0x80 >> (y % 8)));
      }
    }
  }
}

void PackNibbles(const Coverage& picture, int first_column, int columns, int rows, uint8_t* out) {
  const size_t column_bytes = (static_cast<size_t>(rows) + 1) / 2;
  for (int x = 0; x < columns; ++x) {
    uint8_t* column = out + static_cast<size_t>(x) * column_bytes;
    for (size_t i = 0; i < column_bytes; ++i) column[i] = 0;
    for (int y = 0; y < rows; ++y) {
      // 0-255 to 0-15, rounded: 8 and up becomes 1, 248 and up 15.
      const auto level = static_cast<uint8_t>((picture.At(first_column + x, y) * 15 + 127) / 255);
      uint8_t& byte = column[y / 2];
      // With three rows, row 2 fills byte 1's high nibble and the low one stays zero.
      byte = static_cast<uint8_t>(byte | (y % 2 == 0 ? level << 4 : level));
    }
  }
}

}  // namespace glyphlib
