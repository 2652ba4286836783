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
  // The setting is UTF-8; face names stay in the Basic Multilingual Plane,
  // so one- to three-byte sequences are all there is to decode.
  std::u16string wide;
  for (size_t i = 0; i < face.size(); ++i) {
    const auto byte = static_cast<unsigned char>(face[i]);
    if (byte < 0x80) {
      wide.push_back(byte);
    } else if ((byte & 0xE0) == 0xC0 && i + 1 < face.size()) {
      wide.push_back(static_cast<char16_t>(((byte & 0x1F) << 6) | (face[i + 1] & 0x3F)));
      ++i;
    } else if ((byte & 0xF0) == 0xE0 && i + 2 < face.size()) {
      wide.push_back(static_cast<char16_t>(((byte & 0x0F) << 12) | ((face[i + 1] & 0x3F) << 6) |
                                           (face[i + 2] & 0x3F)));
      i += 2;
    }
  }
  return wide;
}

}  // namespace glyphlib
