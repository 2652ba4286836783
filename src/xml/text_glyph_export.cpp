// _XML_AddBinaryGlyph: a message rendered in the host's font, ready for a
// request text (xml/text_glyph.h).
#include <tolva.h>

#include "frame/export.h"
#include "xml/text_glyph.h"

int32_t _XML_AddBinaryGlyph(BSTR* xml, BSTR message, int32_t width, int32_t height, BSTR font) {
  return tolva::Firewall(0, [&] {
    return tolva::xml::AddTextGlyph(xml, message, width, height, font,
                                    tolva::xml::LoadedGlyphOperations(),
                                    tolva::platform::ReadScreenDensity());
  });
}
