// The name regions: for each rendering ordinal and size selector, the
// bitmap's size in pixels and bytes and what the code region holds.
// docs/glyphs.md gives the same table for readers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glyphlib {

enum class Operation { Plain = 3, WithWidth = 4, WithMetrics = 5, WithMetricsAlt = 6 };

// The code region holds the name as the terminal reads it back: bytes in the
// system ANSI code page, or UTF-16 little-endian units.
enum class CodeEncoding { Ansi, Utf16 };

struct RegionFormat {
  int rows;             // bitmap height in pixels
  int columns;          // bitmap width in pixels
  size_t bitmap_bytes;  // columns * bytes per column
  size_t code_bytes;
  CodeEncoding code_encoding;
};

// Bytes per column of a one-bit bitmap of the given height.
constexpr size_t BytesPerColumn(int rows) { return (static_cast<size_t>(rows) + 7) / 8; }

// The format of an operation and size selector, or null when the pair is not
// one the library renders (the caller's regions are then left as they are).
const RegionFormat* FindRegionFormat(Operation operation, int32_t size);

}  // namespace glyphlib
