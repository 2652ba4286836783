// One line of text on Linux: FriBidi finds the embedding levels, each
// character takes the first face of the request's chain that has it, HarfBuzz
// shapes every run of one level and one face, and FreeType rasterises the
// glyphs with anti-aliasing.
#include <fribidi.h>
#include <ft2build.h>
#include <hb-ft.h>
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <tolva_common/utf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "font_chain_linux.h"
#include "text_renderer.h"

namespace glyphlib {

using tolva::common::CodePoints;

namespace {

// Load flags for outlines and advances. Grey output: light hinting sharpens
// small sizes vertically and leaves advances as the font designed them.
// One-bit output: the font's hinting for black and white, whole-pixel
// advances, so that thin strokes stay whole.
FT_Int32 LoadFlags(const FontRequest& font) {
  return FT_LOAD_NO_BITMAP | (font.monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
}

// Sizes of a request, taken from its primary face (26.6 fixed point).
struct LineMetrics {
  FT_Int32 load_flags = 0;
  FT_Render_Mode render_mode = FT_RENDER_MODE_NORMAL;
  FT_F26Dot6 x_ppem = 0;
  FT_F26Dot6 y_ppem = 0;
  int baseline = 0;  // pixels from the top of the cell
  int underline_top = 0;
  int underline_thickness = 1;
  int strike_top = 0;
  int strike_thickness = 1;
};

int RoundPixels(double value) { return static_cast<int>(std::lround(value)); }

LineMetrics MeasureLine(FT_Face face, const FontRequest& font) {
  LineMetrics metrics;
  metrics.load_flags = LoadFlags(font);
  metrics.render_mode = font.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
  const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  double ascent = face->ascender;
  double descent = -face->descender;
  double average_width = units / 2;
  double strike_position = units * 0.25;
  double strike_size = units / 20;
  // The Windows cell: the OS/2 table's Windows ascent and descent.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) average_width = os2->xAvgCharWidth;
    if (os2->yStrikeoutSize > 0) {
      strike_position = os2->yStrikeoutPosition;
      strike_size = os2->yStrikeoutSize;
    }
  }
  if (ascent + descent <= 0) {
    ascent = units * 0.8;
    descent = units * 0.2;
  }
  const double em = font.height > 0   ? font.height * units / (ascent + descent)
                    : font.height < 0 ? -static_cast<double>(font.height)
                                      : 16.0 * units / (ascent + descent);
  const double scale = em / units;  // pixels per font unit
  double em_x = em;
  if (font.width > 0) em_x = em * font.width / (average_width * scale);
  metrics.y_ppem = std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(std::lround(em * 64)));
  metrics.x_ppem = std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(std::lround(em_x * 64)));
  metrics.baseline = RoundPixels(ascent * scale);
  metrics.underline_thickness = std::max(1, RoundPixels(face->underline_thickness * scale));
  metrics.underline_top = metrics.baseline + RoundPixels(-face->underline_position * scale) -
                          metrics.underline_thickness / 2;
  if (face->underline_position == 0) metrics.underline_top = metrics.baseline + 1;
  metrics.strike_thickness = std::max(1, RoundPixels(strike_size * scale));
  metrics.strike_top = metrics.baseline - RoundPixels(strike_position * scale);
  return metrics;
}

void SetSize(ChainFace& face, const LineMetrics& metrics) {
  FT_Set_Char_Size(face.open->ft, metrics.x_ppem, metrics.y_ppem, 72, 72);
  hb_ft_font_changed(face.open->hb);
  hb_ft_font_set_load_flags(face.open->hb, metrics.load_flags);
}

// Characters that take the face of the character before them when it has
// them: marks, joiners and selectors shape with their base.
bool FollowsBase(char32_t character) {
  const hb_unicode_general_category_t category =
      hb_unicode_general_category(hb_unicode_funcs_get_default(), character);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR ||
         category == HB_UNICODE_GENERAL_CATEGORY_CONTROL;
}

// Characters nothing needs to draw.
bool Invisible(char32_t character) {
  const hb_unicode_general_category_t category =
      hb_unicode_general_category(hb_unicode_funcs_get_default(), character);
  return category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR ||
         category == HB_UNICODE_GENERAL_CATEGORY_CONTROL ||
         category == HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR ||
         category == HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR;
}

std::vector<ChainFace*> FacesFor(const std::u32string& text, FontChain& chain, ChainFace* primary) {
  std::vector<ChainFace*> faces(text.size(), primary);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t character = text[i];
    if (i > 0 && FollowsBase(character) &&
        (Invisible(character) || FT_Get_Char_Index(faces[i - 1]->open->ft, character) != 0)) {
      faces[i] = faces[i - 1];
      continue;
    }
    if (FT_Get_Char_Index(primary->open->ft, character) != 0 || Invisible(character)) continue;
    if (ChainFace* fallback = chain.FaceFor(character)) faces[i] = fallback;
  }
  return faces;
}

struct Run {
  size_t start;
  size_t length;
  FriBidiLevel level;
  ChainFace* face;
};

// Maximal runs of one level and one face, in logical order.
std::vector<Run> SplitRuns(const std::vector<FriBidiLevel>& levels,
                           const std::vector<ChainFace*>& faces) {
  std::vector<Run> runs;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (!runs.empty() && runs.back().level == levels[i] && runs.back().face == faces[i]) {
      ++runs.back().length;
    } else {
      runs.push_back({i, 1, levels[i], faces[i]});
    }
  }
  return runs;
}

// Runs in visual order: from the highest level down to the lowest odd one,
// every sequence of runs at that level or above is reversed.
void ReorderRuns(std::vector<Run>& runs) {
  if (runs.empty()) return;
  int highest = 0;
  int lowest_odd = 1 << 10;
  for (const Run& run : runs) {
    highest = std::max<int>(highest, run.level);
    if (run.level % 2 == 1) lowest_odd = std::min<int>(lowest_odd, run.level);
  }
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < runs.size() && runs[end].level >= level) ++end;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                   runs.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
}

struct PlacedGlyph {
  ChainFace* face;
  unsigned glyph;
  FT_Pos x;  // 26.6, from the line's start
  FT_Pos y;  // 26.6, upwards from the baseline
};

void DrawGlyph(const PlacedGlyph& placed, const LineMetrics& metrics, Coverage& picture) {
  FT_Face face = placed.face->open->ft;
  if (FT_Load_Glyph(face, placed.glyph, metrics.load_flags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (placed.face->embolden) {
    const FT_Pos strength = std::max<FT_Pos>(metrics.y_ppem / 24, 16);
    FT_Outline_EmboldenXY(&slot->outline, strength, strength);
  }
  if (placed.face->slant) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  // Whole pixels are placed below; the fraction is kept in the outline.
  FT_Outline_Translate(&slot->outline, placed.x & 63, placed.y & 63);
  if (FT_Render_Glyph(slot, metrics.render_mode) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int left = static_cast<int>(placed.x >> 6) + slot->bitmap_left;
  const int top = metrics.baseline - static_cast<int>(placed.y >> 6) - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      uint8_t value = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        value = bitmap.num_grays == 256
                    ? line[column]
                    : static_cast<uint8_t>(line[column] * 255 / std::max(1, bitmap.num_grays - 1));
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        value = (line[column / 8] & (0x80 >> (column % 8))) != 0 ? 255 : 0;
      }
      if (value != 0) {
        picture.Blend(left + static_cast<int>(column), top + static_cast<int>(row), value);
      }
    }
  }
}

void DrawBar(Coverage& picture, int top, int thickness, int width) {
  for (int y = top; y < top + thickness; ++y) {
    for (int x = 0; x < width; ++x) picture.Blend(x, y, 255);
  }
}

}  // namespace

RenderedLine RenderLine(std::u16string_view text, const FontRequest& font, int height) {
  RenderedLine line;
  line.picture = Coverage(0, height);
  const std::u32string characters = CodePoints(text);
  if (characters.empty() || height <= 0) return line;

  std::lock_guard lock(FontLock());
  FontChain& chain = ChainFor(font);
  ChainFace* primary = chain.Primary();
  if (primary == nullptr) return line;
  const LineMetrics metrics = MeasureLine(primary->open->ft, font);

  const auto length = static_cast<FriBidiStrIndex>(characters.size());
  const auto* bidi_text = reinterpret_cast<const FriBidiChar*>(characters.data());
  std::vector<FriBidiCharType> types(characters.size());
  std::vector<FriBidiBracketType> brackets(characters.size());
  std::vector<FriBidiLevel> levels(characters.size(), 0);
  fribidi_get_bidi_types(bidi_text, length, types.data());
  fribidi_get_bracket_types(bidi_text, length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                          levels.data()) == 0) {
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
  }
  line.right_to_left = FRIBIDI_IS_RTL(direction);

  std::vector<Run> runs = SplitRuns(levels, FacesFor(characters, chain, primary));
  ReorderRuns(runs);

  std::vector<PlacedGlyph> glyphs;
  FT_Pos pen = 0;
  hb_buffer_t* buffer = hb_buffer_create();
  for (const Run& run : runs) {
    SetSize(*run.face, metrics);
    hb_buffer_clear_contents(buffer);
    // The whole text goes in as context, so that letters join across runs.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(characters.data()),
                        static_cast<int>(characters.size()), static_cast<unsigned>(run.start),
                        static_cast<int>(run.length));
    hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(run.face->open->hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      glyphs.push_back(
          {run.face, infos[i].codepoint, pen + positions[i].x_offset, positions[i].y_offset});
      pen += positions[i].x_advance;
    }
  }
  hb_buffer_destroy(buffer);

  line.advance = static_cast<int>((std::max<FT_Pos>(pen, 0) + 63) >> 6);
  // A right-to-left line starts at its right end: put that end on a whole
  // pixel, so that the name's first letters look the same however long it is.
  if (line.right_to_left) {
    const FT_Pos shift = (FT_Pos{line.advance} << 6) - std::max<FT_Pos>(pen, 0);
    for (PlacedGlyph& glyph : glyphs) glyph.x += shift;
  }
  // Room for ink past the advance (italic overhang, a final mark).
  Coverage wide(line.advance + static_cast<int>(metrics.y_ppem / 64) + 2, height);
  ChainFace* sized = nullptr;
  for (const PlacedGlyph& glyph : glyphs) {
    if (glyph.face != sized) {
      SetSize(*glyph.face, metrics);
      sized = glyph.face;
    }
    DrawGlyph(glyph, metrics, wide);
  }
  if (font.underline) {
    DrawBar(wide, metrics.underline_top, metrics.underline_thickness, line.advance);
  }
  if (font.strike_out) DrawBar(wide, metrics.strike_top, metrics.strike_thickness, line.advance);

  // Trim the picture to the advance or the last inked column, whichever is further.
  int used = line.advance;
  for (int x = wide.width() - 1; x >= used; --x) {
    bool inked = false;
    for (int y = 0; y < height && !inked; ++y) inked = wide.At(x, y) != 0;
    if (inked) {
      used = x + 1;
      break;
    }
  }
  line.picture = Coverage(used, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < used; ++x) line.picture.Blend(x, y, wide.At(x, y));
  }
  return line;
}

namespace {

// Scripts whose letters map one to one onto glyphs, left to right.
bool SimpleScript(hb_script_t script) {
  switch (script) {
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_INHERITED:
    case HB_SCRIPT_UNKNOWN:
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN:
    case HB_SCRIPT_GEORGIAN:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO:
    case HB_SCRIPT_HANGUL:
    case HB_SCRIPT_ETHIOPIC:
    case HB_SCRIPT_CHEROKEE:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TextNeedsShaping(std::u16string_view text) {
  const std::u32string characters = CodePoints(text);
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  FontRequest font;
  font.face = NameFace();
  std::lock_guard lock(FontLock());
  FontChain& chain = ChainFor(font);
  for (const char32_t character : characters) {
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, character);
    if (category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
        category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
        category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK) {
      return true;
    }
    if (character == 0x200C || character == 0x200D) return true;  // joiners
    if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(character))) return true;
    if (!SimpleScript(hb_unicode_script(unicode, character))) return true;
    if (!Invisible(character) && !chain.PrimaryHas(character)) return true;
  }
  return false;
}

bool TextCanBeDrawn(std::u16string_view text) {
  const std::u32string characters = CodePoints(text);
  FontRequest font;
  font.face = NameFace();
  std::lock_guard lock(FontLock());
  FontChain& chain = ChainFor(font);
  for (const char32_t character : characters) {
    if (Invisible(character)) continue;
    if (chain.FaceFor(character) == nullptr) return false;
  }
  return true;
}

}  // namespace glyphlib
