// Ordinals 3 to 6: a name rendered into its bitmap and code regions.
#pragma once

#include <cstdint>
#include <string_view>

#include "region_format.h"

namespace glyphlib {

struct NameMetrics {
  int32_t width = 0;    // columns of the bitmap the name occupies
  int32_t advance = 0;  // the whole name's width in pixels, before clipping
};

// Fills both regions whole, as the format of the operation and size says.
// False, with nothing written, for an unknown pair or a null region.
bool RenderNameRegions(Operation operation, std::u16string_view text, int32_t size, uint8_t* bitmap,
                       uint8_t* code, NameMetrics& metrics);

}  // namespace glyphlib
