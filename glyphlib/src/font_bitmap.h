// Ordinal 7: a message in the font of a Windows font record, as a four-bit
// bitmap of a size the caller chose.
#pragma once

#include <cstdint>
#include <string_view>

#include "glyphlib.h"

namespace glyphlib {

// The most pixels a font bitmap may have (a 64-megapixel picture is far
// beyond any terminal display, and bounds the memory a call takes).
inline constexpr int64_t kMaxFontBitmapPixels = int64_t{1} << 26;

// Fills width * ceil(height / 2) bytes of bitmap and returns the columns used.
// The caller has checked the pointers and sizes.
int32_t RenderFontBitmap(std::u16string_view message, int32_t width, int32_t height,
                         const glyphlib_font_record& record, uint8_t* bitmap);

}  // namespace glyphlib
