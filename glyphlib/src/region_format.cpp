#include "region_format.h"

#include <iterator>

namespace glyphlib {
namespace {

struct Entry {
  Operation operation;
  int32_t size;
  RegionFormat format;
};

// The size selector is the height in pixels; the width is what the region's
// bytes leave at that height.
constexpr RegionFormat kSize8{8, 96, 96, 10, CodeEncoding::Ansi};
constexpr RegionFormat kSize20{20, 80, 240, 22, CodeEncoding::Ansi};
constexpr RegionFormat kSize24{24, 128, 384, 26, CodeEncoding::Ansi};
constexpr RegionFormat kSize24Wide{24, 128, 384, 52, CodeEncoding::Utf16};
constexpr RegionFormat kSize30{30, 150, 600, 60, CodeEncoding::Utf16};

constexpr Entry kFormats[] = {
    {Operation::Plain, 8, kSize8},
    {Operation::Plain, 20, kSize20},
    {Operation::Plain, 30, kSize30},
    {Operation::WithWidth, 24, kSize24},
    {Operation::WithWidth, 30, kSize30},
    // Also called for 600-byte regions with 60-byte code regions: the first
    // 384 and 26 bytes are written, the rest stays as the caller zeroed it.
    {Operation::WithMetrics, 24, kSize24},
    {Operation::WithMetrics, 30, kSize30},
    {Operation::WithMetricsAlt, 24, kSize24Wide},
    {Operation::WithMetricsAlt, 30, kSize30},
};

static_assert(kSize8.bitmap_bytes == kSize8.columns * BytesPerColumn(kSize8.rows));
static_assert(kSize20.bitmap_bytes == kSize20.columns * BytesPerColumn(kSize20.rows));
static_assert(kSize24.bitmap_bytes == kSize24.columns * BytesPerColumn(kSize24.rows));
static_assert(kSize30.bitmap_bytes == kSize30.columns * BytesPerColumn(kSize30.rows));

}  // namespace

const RegionFormat* FindRegionFormat(Operation operation, int32_t size) {
  for (const Entry& entry : kFormats) {
    if (entry.operation == operation && entry.size == size) return &entry.format;
  }
  return nullptr;
}

}  // namespace glyphlib
