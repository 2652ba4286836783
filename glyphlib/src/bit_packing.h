// The two bitmap layouts the library writes, both column by column from the
// left with the top of each column first:
// - name regions: one bit per pixel, ceil(rows / 8) bytes per column, the
//   topmost pixel of each byte in its most significant bit;
// - font bitmaps: four bits per pixel, ceil(rows / 2) bytes per column, the
//   upper pixel of each byte in its high nibble.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coverage.h"

namespace glyphlib {

// Coverage at or above this counts as ink in a one-bit bitmap.
inline constexpr uint8_t kInkThreshold = 128;

// Writes columns * ceil(rows / 8) bytes: the picture's columns from
// first_column on (beyond the picture: blank).
void PackOneBit(const Coverage& picture, int first_column, int columns, int rows, uint8_t* out);

// Writes columns * ceil(rows / 2) bytes from first_column on, coverage
// scaled to 0-15.
void PackNibbles(const Coverage& picture, int first_column, int columns, int rows, uint8_t* out);

}  // namespace glyphlib
