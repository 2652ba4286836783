// Until the glyph library adapter is wired in, no glyph library is loaded:
// every glyph form fails cleanly.
#include "xml/glyph_operations.h"

namespace tolva::xml {

const GlyphOperations* LoadedGlyphOperations() { return nullptr; }

}  // namespace tolva::xml
