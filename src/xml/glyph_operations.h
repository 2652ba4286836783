// The glyph library's operations as the tagged-text exports use them: one
// table, so that a test can hand in a glyph library of its own.
#pragma once

#include <cstdint>

namespace tolva::xml {

struct GlyphOperations {
  // Ordinals 1 and 2: whether a name needs preparing, and preparing it.
  bool (*NeedsPrep)(const char16_t* text);
  bool (*Prepare)(const char16_t* text);
  // Ordinals 3 to 6 fill a name's regions within the sizes the size
  // selector stands for.
  bool (*RenderPlain)(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t size);
  bool (*RenderWithWidth)(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* value,
                          int32_t size);
  bool (*RenderWithMetrics)(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* first,
                            int32_t* second, int32_t size);
  bool (*RenderWithMetricsAlt)(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* first,
                               int32_t* second, int32_t size);
  // Ordinal 7: a message in the font a LOGFONTW record describes, into
  // width × ceil(height / 2) bytes; ordinal 8: the debug picture.
  bool (*RenderFont)(const char16_t* text, int32_t width, int32_t height, const void* logfont,
                     uint8_t* bitmap, int32_t* real_width);
  bool (*DumpBitmap)(const char16_t* file_name, int32_t width, int32_t height,
                     const uint8_t* pixels);
};

// The loaded glyph library's operations; null when it is not there.
const GlyphOperations* LoadedGlyphOperations();

}  // namespace tolva::xml
