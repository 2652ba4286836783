/* glyphlib.h is a C header: this file compiles it as C and takes the address
 * of every operation through a pointer of its exact type, so a C++-only
 * construct, a changed signature or a missing export fails the build. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "glyphlib.h"

int main(void) {
  uint8_t (*needs_prep)(const glyphlib_char16*) = GlyphTextNeedsPrep;
  uint8_t (*prepare)(const glyphlib_char16*) = GlyphPrepareText;
  int32_t (*plain)(const glyphlib_char16*, uint8_t*, uint8_t*, int32_t) = GlyphRenderPlain;
  int32_t (*with_width)(const glyphlib_char16*, uint8_t*, uint8_t*, int32_t*, int32_t) =
      GlyphRenderWithWidth;
  int32_t (*with_metrics)(const glyphlib_char16*, uint8_t*, uint8_t*, int32_t*, int32_t*, int32_t) =
      GlyphRenderWithMetrics;
  int32_t (*with_metrics_alt)(const glyphlib_char16*, uint8_t*, uint8_t*, int32_t*, int32_t*,
                              int32_t) = GlyphRenderWithMetricsAlt;
  int32_t (*render_font)(const glyphlib_char16*, int32_t, int32_t, const glyphlib_font_record*,
                         uint8_t*, int32_t*) = GlyphRenderFont;
  int32_t (*dump)(const glyphlib_char16*, int32_t, int32_t, const uint8_t*) = GlyphDumpBitmap;
  /* The pointer types for run-time loading match the operations. */
  glyphlib_text_needs_prep_fn needs_prep_type = GlyphTextNeedsPrep;
  glyphlib_prepare_text_fn prepare_type = GlyphPrepareText;
  glyphlib_render_plain_fn plain_type = GlyphRenderPlain;
  glyphlib_render_with_width_fn with_width_type = GlyphRenderWithWidth;
  glyphlib_render_with_metrics_fn with_metrics_type = GlyphRenderWithMetrics;
  glyphlib_render_with_metrics_fn with_metrics_alt_type = GlyphRenderWithMetricsAlt;
  glyphlib_render_font_fn render_font_type = GlyphRenderFont;
  glyphlib_dump_bitmap_fn dump_type = GlyphDumpBitmap;
  static const glyphlib_char16 text[] = {'A', 'b', 0};
  uint8_t bitmap[96];
  uint8_t code[10];
  int32_t width = -1;
  glyphlib_font_record font;

  /* The record has the layout of a Windows LOGFONTW. */
  if (!needs_prep_type || !prepare_type || !plain_type || !with_width_type || !with_metrics_type ||
      !with_metrics_alt_type || !render_font_type || !dump_type) {
    return 10;
  }
  if (sizeof(glyphlib_font_record) != 92 || offsetof(glyphlib_font_record, face_name) != 28) {
    return 1;
  }
  if (needs_prep(text) != 0 || prepare(text) != 1) return 2;
  if (plain(text, bitmap, code, GLYPHLIB_SIZE_8) != 1 || code[0] != 'A' || code[1] != 'b') return 3;
  if (with_width(text, bitmap, code, &width, 8) != 0 || width != -1) return 4; /* no such size */
  if (with_metrics(NULL, bitmap, code, &width, &width, 99) != 0) return 5;
  if (with_metrics_alt(text, NULL, code, &width, &width, 24) != 0) return 6;
  memset(&font, 0, sizeof font);
  font.height = -12;
  if (render_font(text, 4, 5, NULL, bitmap, &width) != 0 || width != 0) return 7;
  if (render_font(text, 10, 12, &font, bitmap, &width) != 1) return 8;
  if (dump(NULL, 1, 1, bitmap) != 0) return 9;
  puts("glyphlib.h compiles as C; the operations link");
  return 0;
}
