/*
 * Chooses the name face afresh on each call; a setting that is present but empty counts as unset
 * and gives the platform's default.
 */
#include <tolva_common/utf.h>

#include <cstdlib>

#include "font_request.h"

namespace glyphlib {

std::u16string NameFace() {
  const char* setting = std::getenv("TOLVA_GLYPH_FACE");
  std::string face = setting != nullptr && *setting != '\0' ? setting :
#ifdef _WIN32
                                                            "Arial";
#else
                                                            "sans-serif";
#endif
  return tolva::common::Utf16FromUtf8(face);  // the setting is UTF-8
}

}  // namespace glyphlib
