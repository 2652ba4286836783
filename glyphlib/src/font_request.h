// The font a text is rendered in, whichever way the caller described it.
#pragma once

#include <string>

namespace glyphlib {

struct FontRequest {
  std::u16string face;  // empty: the platform's default face
  // > 0: the cell (ascent plus descent) is this many pixels high;
  // < 0: the em is -height pixels high (as a Windows font record says).
  int height = 16;
  int width = 0;  // average character width in pixels; 0: the face's own
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  // One-bit output: glyphs hinted for black and white (each pixel on or off)
  // instead of anti-aliased coverage.
  bool monochrome = false;
};

// The face used for the name regions: the TOLVA_GLYPH_FACE setting, else the
// platform's sans-serif face (docs/glyphs.md).
std::u16string NameFace();

}  // namespace glyphlib
