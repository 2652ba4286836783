/* GLYPHLIB64: the glyph library. It renders names and messages into the
 * bitmaps that terminals without fonts of their own display.
 *
 * On Windows GLYPHLIB64.dll exports these by ordinal only (the number in
 * brackets); on Linux libglyphlib64.so exports them under the names below.
 * docs/glyphs.md gives every format: the bitmap layout and the code region of
 * each size selector, the out values and the yes/no answers.
 *
 * Texts are null-terminated UTF-16 strings. Regions are the caller's memory;
 * the library writes each region whole (ink and zero bytes alike) and never
 * past the size docs/glyphs.md gives for its ordinal and size selector. An
 * ordinal and size selector that docs/glyphs.md does not list, or a null
 * region, writes nothing and returns 0. A text that does not fit is clipped.
 *
 * The operations may be called from any thread; they keep no state between
 * calls that a caller can observe (fonts are cached inside).
 */
#ifndef GLYPHLIB_H
#define GLYPHLIB_H

#include <stdint.h>

#ifdef _WIN32
#define GLYPHLIB_API
#else
#define GLYPHLIB_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One UTF-16 code unit: char16_t in C++, a 16-bit unsigned integer in C
 * (wchar_t is the same on Windows). */
#ifdef __cplusplus
typedef char16_t glyphlib_char16;
#else
typedef uint16_t glyphlib_char16;
#endif

/* The font record of GlyphRenderFont: the layout of the Windows LOGFONTW
 * record (92 bytes), so that a LOGFONTW can be passed as it is. */
typedef struct glyphlib_font_record {
  int32_t height;           /* < 0: the em in pixels; > 0: the cell in pixels; 0: a 16-pixel cell */
  int32_t width;            /* average character width in pixels; 0: the face's own */
  int32_t escapement;       /* ignored */
  int32_t orientation;      /* ignored */
  int32_t weight;           /* 0: normal; 400 normal, 700 bold */
  uint8_t italic;           /* non-zero: italic */
  uint8_t underline;        /* non-zero: underlined */
  uint8_t strike_out;       /* non-zero: struck out */
  uint8_t char_set;         /* ignored */
  uint8_t out_precision;    /* ignored */
  uint8_t clip_precision;   /* ignored */
  uint8_t quality;          /* ignored: coverage is always anti-aliased */
  uint8_t pitch_and_family; /* ignored */
  glyphlib_char16 face_name[32]; /* typeface, null-terminated; empty: the default face */
} glyphlib_font_record;

/* The size selectors of the name regions (docs/glyphs.md): the bitmap's
 * height in pixels. */
#define GLYPHLIB_SIZE_8 8
#define GLYPHLIB_SIZE_20 20
#define GLYPHLIB_SIZE_24 24
#define GLYPHLIB_SIZE_30 30

/* The ordinals, for callers that look the operations up by number. */
#define GLYPHLIB_ORDINAL_TEXT_NEEDS_PREP 1
#define GLYPHLIB_ORDINAL_PREPARE_TEXT 2
#define GLYPHLIB_ORDINAL_RENDER_PLAIN 3
#define GLYPHLIB_ORDINAL_RENDER_WITH_WIDTH 4
#define GLYPHLIB_ORDINAL_RENDER_WITH_METRICS 5
#define GLYPHLIB_ORDINAL_RENDER_WITH_METRICS_ALT 6
#define GLYPHLIB_ORDINAL_RENDER_FONT 7
#define GLYPHLIB_ORDINAL_DUMP_BITMAP 8

/* [1] 1 when the text needs preparation: it holds a character that needs
 * shaping (joining, combining marks, right-to-left order) or a character the
 * default face lacks. 0 otherwise, and for a null text. */
GLYPHLIB_API uint8_t GlyphTextNeedsPrep(const glyphlib_char16* text);

/* [2] Finds a face for every character of the text. 1 when every character
 * can be drawn; 0 when an installed face covers none for some character (the
 * caller then sends nothing rather than empty boxes), and for a null text. */
GLYPHLIB_API uint8_t GlyphPrepareText(const glyphlib_char16* text);

/* [3] Renders text into bitmap and code (size selector 8, 20 or 30).
 * Returns 1, or 0 when nothing was written. */
GLYPHLIB_API int32_t GlyphRenderPlain(const glyphlib_char16* text, uint8_t* bitmap, uint8_t* code,
                                      int32_t size);

/* [4] As [3] (size selector 24 or 30); *width receives the columns used. */
GLYPHLIB_API int32_t GlyphRenderWithWidth(const glyphlib_char16* text, uint8_t* bitmap,
                                          uint8_t* code, int32_t* width, int32_t size);

/* [5] As [4] (size selector 24 or 30); *width receives the columns used,
 * *advance the whole text's width before clipping. */
GLYPHLIB_API int32_t GlyphRenderWithMetrics(const glyphlib_char16* text, uint8_t* bitmap,
                                            uint8_t* code, int32_t* width, int32_t* advance,
                                            int32_t size);

/* [6] As [5]; size selector 24 has a 52-byte UTF-16 code region. */
GLYPHLIB_API int32_t GlyphRenderWithMetricsAlt(const glyphlib_char16* text, uint8_t* bitmap,
                                               uint8_t* code, int32_t* width, int32_t* advance,
                                               int32_t size);

/* [7] Renders message in the font of the record into bitmap: width columns
 * of height pixels at four bits per pixel, column by column from the left,
 * ceil(height / 2) bytes per column from the top, the upper pixel of each
 * byte in its high nibble. The caller provides width * ceil(height / 2)
 * bytes. *real_width receives the columns the text used (at most width).
 * Returns 1, or 0 for a null pointer or a width or height below 1 (nothing
 * written then but *real_width = 0 where it can be). */
GLYPHLIB_API int32_t GlyphRenderFont(const glyphlib_char16* message, int32_t width, int32_t height,
                                     const glyphlib_font_record* font, uint8_t* bitmap,
                                     int32_t* real_width);

/* [8] Writes pixels (width * height bytes, row by row from the top, one
 * grey level per byte, 0 black) to the file named file_name as an 8-bit
 * greyscale PNG picture. Returns 1 when written, else 0. */
GLYPHLIB_API int32_t GlyphDumpBitmap(const glyphlib_char16* file_name, int32_t width,
                                     int32_t height, const uint8_t* pixels);

/* The operations' types, for a caller that loads the library at run time
 * (GetProcAddress with MAKEINTRESOURCEA(ordinal) on Windows, dlsym with the
 * name on Linux). */
typedef uint8_t (*glyphlib_text_needs_prep_fn)(const glyphlib_char16* text);
typedef uint8_t (*glyphlib_prepare_text_fn)(const glyphlib_char16* text);
typedef int32_t (*glyphlib_render_plain_fn)(const glyphlib_char16* text, uint8_t* bitmap,
                                            uint8_t* code, int32_t size);
typedef int32_t (*glyphlib_render_with_width_fn)(const glyphlib_char16* text, uint8_t* bitmap,
                                                 uint8_t* code, int32_t* width, int32_t size);
typedef int32_t (*glyphlib_render_with_metrics_fn)(const glyphlib_char16* text, uint8_t* bitmap,
                                                   uint8_t* code, int32_t* width, int32_t* advance,
                                                   int32_t size);
typedef int32_t (*glyphlib_render_font_fn)(const glyphlib_char16* message, int32_t width,
                                           int32_t height, const glyphlib_font_record* font,
                                           uint8_t* bitmap, int32_t* real_width);
typedef int32_t (*glyphlib_dump_bitmap_fn)(const glyphlib_char16* file_name, int32_t width,
                                           int32_t height, const uint8_t* pixels);

#ifdef __cplusplus
}
#endif

#endif /* GLYPHLIB_H */
