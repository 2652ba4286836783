#include "names/glyph_library.h"

#include <glyphlib.h>

#include "platform/peer_library.h"

namespace tolva::glyph {
namespace {

#ifdef _WIN32
constexpr char kFileName[] = "GLYPHLIB64.dll";
#else
constexpr char kFileName[] = TOLVA_GLYPHLIB_FILE_NAME;  // its SONAME
#endif

static_assert(sizeof(glyphlib_font_record) == 92, "the LOGFONTW layout");

// The operations' types are the glyph library's own (glyphlib.h).
struct Operations {
  glyphlib_text_needs_prep_fn needs_prep = nullptr;
  glyphlib_prepare_text_fn prepare = nullptr;
  glyphlib_render_plain_fn render_plain = nullptr;
  glyphlib_render_with_width_fn render_with_width = nullptr;
  glyphlib_render_with_metrics_fn render_with_metrics = nullptr;
  glyphlib_render_with_metrics_fn render_with_metrics_alt = nullptr;
  glyphlib_render_font_fn render_font = nullptr;
  glyphlib_dump_bitmap_fn dump_bitmap = nullptr;
  bool complete = false;
};

template <typename Fn>
bool Bind(platform::PeerLibrary* library, uint16_t ordinal, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(platform::PeerOperation(library, ordinal, name));
  return slot != nullptr;
}

Operations Load() {
  Operations ops;
  platform::PeerLibrary* library = platform::OpenPeerLibrary(kFileName);
  if (library == nullptr) return ops;
  // A library that lacks any operation is taken as missing: a name
  // operation must never call half a library.
  ops.complete =
      Bind(library, GLYPHLIB_ORDINAL_TEXT_NEEDS_PREP, "GlyphTextNeedsPrep", ops.needs_prep) &&
      Bind(library, GLYPHLIB_ORDINAL_PREPARE_TEXT, "GlyphPrepareText", ops.prepare) &&
      Bind(library, GLYPHLIB_ORDINAL_RENDER_PLAIN, "GlyphRenderPlain", ops.render_plain) &&
      Bind(library, GLYPHLIB_ORDINAL_RENDER_WITH_WIDTH, "GlyphRenderWithWidth",
           ops.render_with_width) &&
      Bind(library, GLYPHLIB_ORDINAL_RENDER_WITH_METRICS, "GlyphRenderWithMetrics",
           ops.render_with_metrics) &&
      Bind(library, GLYPHLIB_ORDINAL_RENDER_WITH_METRICS_ALT, "GlyphRenderWithMetricsAlt",
           ops.render_with_metrics_alt) &&
      Bind(library, GLYPHLIB_ORDINAL_RENDER_FONT, "GlyphRenderFont", ops.render_font) &&
      Bind(library, GLYPHLIB_ORDINAL_DUMP_BITMAP, "GlyphDumpBitmap", ops.dump_bitmap);
  return ops;
}

// Loaded once, on first use, from any thread.
const Operations& Library() {
  static const Operations ops = Load();
  return ops;
}

}  // namespace

bool Available() { return Library().complete; }

bool GlyphTextNeedsPrep(const char16_t* text) {
  return Available() && Library().needs_prep(text) != 0;
}

bool GlyphPrepareText(const char16_t* text) { return Available() && Library().prepare(text) != 0; }

bool GlyphRenderPlain(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t size) {
  if (!Available()) return false;
  Library().render_plain(text, bitmap, code, size);
  return true;
}

bool GlyphRenderWithWidth(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* value,
                          int32_t size) {
  if (!Available()) return false;
  Library().render_with_width(text, bitmap, code, value, size);
  return true;
}

bool GlyphRenderWithMetrics(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* first,
                            int32_t* second, int32_t size) {
  if (!Available()) return false;
  Library().render_with_metrics(text, bitmap, code, first, second, size);
  return true;
}

bool GlyphRenderWithMetricsAlt(const char16_t* text, uint8_t* bitmap, uint8_t* code, int32_t* first,
                               int32_t* second, int32_t size) {
  if (!Available()) return false;
  Library().render_with_metrics_alt(text, bitmap, code, first, second, size);
  return true;
}

bool GlyphRenderFont(const char16_t* text, int32_t width, int32_t height, const void* logfont,
                     uint8_t* bitmap, int32_t* real_width) {
  if (!Available()) return false;
  // The record has the LOGFONTW layout the glyph library's record has.
  Library().render_font(text, width, height, static_cast<const glyphlib_font_record*>(logfont),
                        bitmap, real_width);
  return true;
}

bool GlyphDumpBitmap(const char16_t* file_name, int32_t width, int32_t height,
                     const uint8_t* bitmap) {
  if (!Available()) return false;
  Library().dump_bitmap(file_name, width, height, bitmap);
  return true;
}

}  // namespace tolva::glyph
