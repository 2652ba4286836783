// The glyph operations of the loaded glyph library (names/glyph_library.h),
// found beside the terminal library on first use.
#include "names/glyph_library.h"
#include "xml/glyph_operations.h"

namespace tolva::xml {

const GlyphOperations* LoadedGlyphOperations() {
  static constexpr GlyphOperations kLoaded{
      glyph::GlyphTextNeedsPrep,   glyph::GlyphPrepareText,       glyph::GlyphRenderPlain,
      glyph::GlyphRenderWithWidth, glyph::GlyphRenderWithMetrics, glyph::GlyphRenderWithMetricsAlt,
      glyph::GlyphRenderFont,      glyph::GlyphDumpBitmap,
  };
  return glyph::Available() ? &kLoaded : nullptr;
}

}  // namespace tolva::xml
