// The adapter over GLYPHLIB64, the glyph library that renders names into the
// bitmaps terminals without fonts show. Each operation is one call of the
// library by ordinal (Windows) or by name (Linux). The library is loaded on
// first use; when it is missing, every operation reports that with
// `Available` false and the caller fails its name operation, while the rest
// of the library goes on working.
#pragma once

#include <cstdint>

namespace tolva::glyph {

// Whether the glyph library was found with all its operations.
bool Available();

// The one-byte answers of ordinals 1 and 2; false too without the library.
bool GlyphTextNeedsPrep(const char16_t* text);
bool GlyphPrepareText(const char16_t* text);

// Ordinals 3 to 6 fill regions of the sizes the size selector stands for
// (docs/glyphs.md). Each returns false only when the library is missing:
// the library's own result carries nothing the caller relies on.
bool GlyphRenderPlain(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t size);
bool GlyphRenderWithWidth(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* value,
                          int32_t size);
bool GlyphRenderWithMetrics(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* first,
                            int32_t* second, int32_t size);
bool GlyphRenderWithMetricsAlt(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* first,
                               int32_t* second, int32_t size);

// Ordinal 7: the text in the font the LOGFONTW record describes, four bits
// a pixel, column by column; real_width receives the width used.
bool GlyphRenderFont(const char16_t* text, int32_t width, int32_t height, const void* logfont,
                     uint8_t* bitmap, int32_t* real_width);
// Ordinal 8: a picture of a one-byte-per-pixel bitmap for debugging.
bool GlyphDumpBitmap(const char16_t* file_name, int32_t width, int32_t height,
                     const uint8_t* bitmap);

}  // namespace tolva::glyph
