// A message rendered in a font the host describes, appended to a request
// text as "GLYPH_RealWidth", "GLYPH_Message" and "GLYPH_RawData": what
// _XML_AddBinaryGlyph does, with the glyph library and screen density
// handed in.
#pragma once

#include <tolva_com.h>

#include <cstdint>

#include "platform/screen_density.h"
#include "xml/glyph_operations.h"

namespace tolva::xml {

// The bitmap's size, W columns of ceil(H / 2) bytes; 0 when W or H is below
// 1 or its hexadecimal form could never fit a text.
size_t GlyphBitmapBytes(int32_t width, int32_t height);

int32_t AddTextGlyph(BSTR* xml, BSTR message, int32_t width, int32_t height, BSTR font,
                     const GlyphOperations* glyphs, platform::ScreenDensity density);

}  // namespace tolva::xml
