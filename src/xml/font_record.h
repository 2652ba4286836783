// The font a host describes for _XML_AddBinaryGlyph, read from its own
// tagged text, and the Windows LOGFONTW record the glyph library takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::xml {

// A missing field takes its default; a FaceName present but empty stays
// empty, and one longer than the record's 31 characters is cut there.
struct FontDescription {
  std::u16string FaceName = u"Arial";
  std::optional<std::u16string> DebugOut;  // where the debug picture goes
  int32_t Height = 13;                     // points
  int32_t Width = 0;                       // points; 0: the face's own
  int32_t Weight = 0;                      // 0: default, 400 normal, 700 bold
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

FontDescription ReadFontDescription(std::string_view text);

// The layout of LOGFONTW, 92 bytes on both platforms.
struct FontRecord {
  int32_t Height;
  int32_t Width;
  int32_t Escapement;
  int32_t Orientation;
  int32_t Weight;
  uint8_t Italic;
  uint8_t Underline;
  uint8_t StrikeOut;
  uint8_t CharSet;
  uint8_t OutPrecision;
  uint8_t ClipPrecision;
  uint8_t Quality;
  uint8_t PitchAndFamily;
  char16_t FaceName[32];
};
static_assert(sizeof(FontRecord) == 92);

inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kClearTypeQuality = 5;

// Points become pixels at the screen's density: height = -(Height × ppi_y
// / 72), width likewise with ppi_x, rounded as MulDiv rounds.
FontRecord BuildFontRecord(const FontDescription& font, int32_t ppi_x, int32_t ppi_y);

}  // namespace tolva::xml
