// The platform's text renderer: FreeType, fontconfig, HarfBuzz and FriBidi
// on Linux; GDI and Uniscribe on Windows. Both lay out one line the same way:
// characters in visual order (right-to-left runs reversed), each drawn from
// the requested face or, when that lacks it, from the first installed face
// that has it; the cell's top at y = 0 and the pen starting at x = 0.
#pragma once

#include <string_view>

#include "coverage.h"
#include "font_request.h"

namespace glyphlib {

struct RenderedLine {
  Coverage picture;            // `height` rows; as wide as the advance and any overhanging ink
  int advance = 0;             // pixels, rounded up
  bool right_to_left = false;  // the paragraph's direction (first strong character)
};

// Renders text in the font into a picture `height` pixels high. Ink below the
// picture is cut. Safe to call from any thread.
RenderedLine RenderLine(std::u16string_view text, const FontRequest& font, int height);

// True when some character needs shaping (joining, marks, reordering) or
// is missing from the name face.
bool TextNeedsShaping(std::u16string_view text);

// True when every visible character has a face that can draw it.
bool TextCanBeDrawn(std::u16string_view text);

}  // namespace glyphlib
