// No glyph library: for programs built from a part of the library without
// the glyph library adapter (the fuzz targets), where every glyph form fails
// cleanly. The library itself uses glyph_operations_loaded.cpp.
#include "xml/glyph_operations.h"

namespace tolva::xml {

const GlyphOperations* LoadedGlyphOperations() { return nullptr; }

}  // namespace tolva::xml
