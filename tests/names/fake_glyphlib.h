/* A recording stand-in for GLYPHLIB64. It offers the glyph library's eight
 * operations (by ordinal on Windows, by name on Linux), records each call,
 * answers the two preparation questions as scripted (yes by default), and
 * fills each region with a marker byte over exactly the size its size
 * selector stands for: code regions 0xC5, bitmap regions 0xB7, the out
 * values 0x11223344 and 0x55667788. */
#ifndef FAKE_GLYPHLIB_H
#define FAKE_GLYPHLIB_H

#include <stdint.h>

#ifdef _WIN32
#define FAKE_GLYPH_API
#else
#define FAKE_GLYPH_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define FAKE_GLYPH_CODE_MARK 0xC5
#define FAKE_GLYPH_BITMAP_MARK 0xB7
#define FAKE_GLYPH_FIRST_VALUE 0x11223344
#define FAKE_GLYPH_SECOND_VALUE 0x55667788

typedef struct FakeGlyphCall {
  int32_t ordinal;
  int32_t size_selector; /* ordinals 3 to 6; else 0 */
  char16_t text[64];     /* the text, cut and zero-terminated */
} FakeGlyphCall;

FAKE_GLYPH_API void fake_glyph_reset(void);
/* Answers of ordinals 1 and 2 from now on (1 = yes). */
FAKE_GLYPH_API void fake_glyph_answers(uint8_t needs_prep, uint8_t prepare_succeeds);
FAKE_GLYPH_API uint32_t fake_glyph_call_count(void);
FAKE_GLYPH_API int32_t fake_glyph_get_call(uint32_t index, FakeGlyphCall* call);

#ifdef __cplusplus
}
#endif

#endif
