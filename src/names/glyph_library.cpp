#include "names/glyph_library.h"

#include "platform/peer_library.h"

namespace tolva::glyph {
namespace {

#ifdef _WIN32
constexpr char kFileName[] = "GLYPHLIB64.dll";
#else
constexpr char kFileName[] = "libglyphlib64.so";
#endif

using NeedsPrepFn = uint8_t (*)(const char16_t*);
using PrepareFn = uint8_t (*)(const char16_t*);
using RenderPlainFn = int32_t (*)(const char16_t*, uint8_t*, uint8_t*, int32_t);
using RenderWithWidthFn = int32_t (*)(const char16_t*, uint8_t*, uint8_t*, int32_t*, int32_t);
using RenderWithMetricsFn = int32_t (*)(const char16_t*, uint8_t*, uint8_t*, int32_t*, int32_t*,
                                        int32_t);
using RenderFontFn = int32_t (*)(const char16_t*, int32_t, int32_t, const void*, uint8_t*,
                                 int32_t*);
using DumpBitmapFn = int32_t (*)(const char16_t*, int32_t, int32_t, const uint8_t*);

struct Operations {
  NeedsPrepFn needs_prep = nullptr;
  PrepareFn prepare = nullptr;
  RenderPlainFn render_plain = nullptr;
  RenderWithWidthFn render_with_width = nullptr;
  RenderWithMetricsFn render_with_metrics = nullptr;
  RenderWithMetricsFn render_with_metrics_alt = nullptr;
  RenderFontFn render_font = nullptr;
  DumpBitmapFn dump_bitmap = nullptr;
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
  ops.complete = Bind(library, 1, "GlyphTextNeedsPrep", ops.needs_prep) &&
                 Bind(library, 2, "GlyphPrepareText", ops.prepare) &&
                 Bind(library, 3, "GlyphRenderPlain", ops.render_plain) &&
                 Bind(library, 4, "GlyphRenderWithWidth", ops.render_with_width) &&
                 Bind(library, 5, "GlyphRenderWithMetrics", ops.render_with_metrics) &&
                 Bind(library, 6, "GlyphRenderWithMetricsAlt", ops.render_with_metrics_alt) &&
                 Bind(library, 7, "GlyphRenderFont", ops.render_font) &&
                 Bind(library, 8, "GlyphDumpBitmap", ops.dump_bitmap);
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
  Library().render_font(text, width, height, logfont, bitmap, real_width);
  return true;
}

bool GlyphDumpBitmap(const char16_t* file_name, int32_t width, int32_t height,
                     const uint8_t* bitmap) {
  if (!Available()) return false;
  Library().dump_bitmap(file_name, width, height, bitmap);
  return true;
}

}  // namespace tolva::glyph
