// The eight exported operations: each checks what it is handed and lets no
// exception out (a host built with another compiler could not catch it).
#include <algorithm>

#include "font_bitmap.h"
#include "glyphlib.h"
#include "name_region.h"
#include "png_writer.h"
#include "text_renderer.h"
#include "utf16.h"

using glyphlib::BoundedText;
using glyphlib::NameMetrics;
using glyphlib::Operation;

namespace {

// Runs body and turns whatever it throws, std::bad_alloc included, into the failure value. Call
// sites spell out Result, since a literal 0 would otherwise be deduced as int even where the
// operation returns uint8_t.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// Common path of the four name operations. A null width or advance here means the operation has no
// such out value; those that have one refuse null before calling. Size, bitmap and code go on
// unchecked to RenderNameRegions, whose false becomes the 0 returned.
int32_t RenderName(Operation operation, const glyphlib_char16* text, uint8_t* bitmap, uint8_t* code,
                   int32_t* width, int32_t* advance, int32_t size) {
  return Guarded<int32_t>(0, [&] {
    NameMetrics metrics;
    if (!glyphlib::RenderNameRegions(operation, BoundedText(text), size, bitmap, code, metrics)) {
      return 0;
    }
    // Reached only after a successful render, so a call that returns 0 leaves the caller's width
    // and advance as they were.
    if (width != nullptr) *width = metrics.width;
    if (advance != nullptr) *advance = metrics.advance;
    return 1;
  });
}

}  // namespace

extern "C" {

GLYPHLIB_API uint8_t GlyphTextNeedsPrep(const glyphlib_char16* text) {
  return Guarded<uint8_t>(0, [&] {
    // The null test short-circuits, so a null text answers 0 without being read.
    return static_cast<uint8_t>(text != nullptr && glyphlib::TextNeedsShaping(BoundedText(text)));
  });
}

GLYPHLIB_API uint8_t GlyphPrepareText(const glyphlib_char16* text) {
  return Guarded<uint8_t>(0, [&] {
    return static_cast<uint8_t>(text != nullptr && glyphlib::TextCanBeDrawn(BoundedText(text)));
  });
}

GLYPHLIB_API int32_t GlyphRenderPlain(const glyphlib_char16* text, uint8_t* bitmap, uint8_t* code,
                                      int32_t size) {
  return RenderName(Operation::Plain, text, bitmap, code, nullptr, nullptr, size);
}

GLYPHLIB_API int32_t GlyphRenderWithWidth(const glyphlib_char16* text, uint8_t* bitmap,
                                          uint8_t* code, int32_t* width, int32_t size) {
  // Refused before rendering, so the regions stay untouched when the width has nowhere to go.
  if (width == nullptr) return 0;
  return RenderName(Operation::WithWidth, text, bitmap, code, width, nullptr, size);
}

GLYPHLIB_API int32_t GlyphRenderWithMetrics(const glyphlib_char16* text, uint8_t* bitmap,
                                            uint8_t* code, int32_t* width, int32_t* advance,
                                            int32_t size) {
  if (width == nullptr || advance == nullptr) return 0;
  return RenderName(Operation::WithMetrics, text, bitmap, code, width, advance, size);
}

GLYPHLIB_API int32_t GlyphRenderWithMetricsAlt(const glyphlib_char16* text, uint8_t* bitmap,
                                               uint8_t* code, int32_t* width, int32_t* advance,
                                               int32_t size) {
  if (width == nullptr || advance == nullptr) return 0;
  return RenderName(Operation::WithMetricsAlt, text, bitmap, code, width, advance, size);
}

GLYPHLIB_API int32_t GlyphRenderFont(const glyphlib_char16* message, int32_t width, int32_t height,
                                     const glyphlib_font_record* font, uint8_t* bitmap,
                                     int32_t* real_width) {
  // Cleared ahead of the checks, so a refused call and one that throws midway both report 0
  // columns.
  if (real_width != nullptr) *real_width = 0;
  // The product is taken in 64 bits because 65536 by 65536 would overflow 32. A picture of 8192 by
  // 8192 is exactly 2^26 pixels and still accepted.
  if (font == nullptr || bitmap == nullptr || real_width == nullptr || width < 1 || height < 1 ||
      int64_t{width} * height > glyphlib::kMaxFontBitmapPixels) {
    return 0;
  }
  return Guarded<int32_t>(0, [&] {
    *real_width = glyphlib::RenderFontBitmap(BoundedText(message), width, height, *font, bitmap);
    return 1;
  });
}

GLYPHLIB_API int32_t GlyphDumpBitmap(const glyphlib_char16* file_name, int32_t width,
                                     int32_t height, const uint8_t* pixels) {
  // An empty file name is refused like a null one; the pixel limit is the one font bitmaps have.
  if (file_name == nullptr || *file_name == u'\0' || pixels == nullptr || width < 1 || height < 1 ||
      int64_t{width} * height > glyphlib::kMaxFontBitmapPixels) {
    return 0;
  }
  return Guarded<int32_t>(0, [&] {
    return static_cast<int32_t>(
        glyphlib::WriteGreyPng(BoundedText(file_name), width, height, pixels));
  });
}

}  // extern "C"
