// One line of text on Windows: Uniscribe itemises the text into runs of one
// script and one embedding level and orders them visually, each character
// takes the requested face or, when that lacks it, the first installed face
// that has it, Uniscribe shapes and places each run, and GDI gives each
// glyph's anti-aliased coverage (GetGlyphOutlineW, 65 levels).
#include <tolva_common/utf.h>
#include <usp10.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "text_renderer.h"

namespace glyphlib {

using tolva::common::CodePoints;
using tolva::common::Utf16FromCodePoint;

namespace {

// Our caches and the device context are shared by every caller.
std::mutex& GdiLock() {
  static std::mutex lock;
  return lock;
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// One face at one size, with Uniscribe's cache for it.
class SizedFace {
 public:
  explicit SizedFace(const LOGFONTW& font) : font_(CreateFontIndirectW(&font)) {}
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;
  ~SizedFace() {
    ScriptFreeCache(&cache_);
    if (font_ != nullptr) DeleteObject(font_);
  }
  bool ok() const { return font_ != nullptr; }
  HFONT font() const { return font_; }
  SCRIPT_CACHE* cache() { return &cache_; }

  // True when the face maps every unit of the character to a real glyph.
  bool Has(HDC dc, std::u16string_view character) {
    SelectObject(dc, font_);
    WORD glyphs[2] = {0, 0};
    const std::wstring units = Wide(character);
    return ScriptGetCMap(dc, &cache_, units.c_str(), static_cast<int>(units.size()), 0, glyphs) ==
           S_OK;
  }

 private:
  HFONT font_;
  SCRIPT_CACHE cache_ = nullptr;
};

LOGFONTW LogFont(const FontRequest& request, const std::u16string& face) {
  LOGFONTW font{};
  font.lfHeight = request.height != 0 ? request.height : 16;
  font.lfWidth = request.width;
  font.lfWeight = request.weight;
  font.lfItalic = request.italic ? 1 : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = request.monochrome ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY;
  const size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), length, font.lfFaceName);
  return font;
}

// Families to fall back on: those most likely to cover a script first, then
// every other installed outline family in the order Windows lists them.
int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM list) {
  auto* families = reinterpret_cast<std::vector<std::u16string>*>(list);
  std::u16string name(reinterpret_cast<const char16_t*>(font->lfFaceName));
  // Outline faces only (TrueType and OpenType, which Windows does not mark as
  // TrueType); '@' names are the same faces turned for vertical text.
  if ((type & RASTER_FONTTYPE) == 0 && !name.empty() && name[0] != u'@' &&
      std::find(families->begin(), families->end(), name) == families->end()) {
    families->push_back(std::move(name));
  }
  return 1;
}

const std::vector<std::u16string>& FallbackFamilies(HDC dc) {
  static const std::vector<std::u16string> families = [dc] {
    std::vector<std::u16string> list = {
        u"Segoe UI",         u"Arial",           u"Tahoma",           u"Microsoft Sans Serif",
        u"DejaVu Sans",      u"Noto Sans",       u"Noto Sans Arabic", u"Noto Sans Hebrew",
        u"Noto Sans CJK SC", u"Microsoft YaHei", u"SimSun",           u"MS Gothic",
        u"Malgun Gothic",    u"Arial Unicode MS"};
    std::vector<std::u16string> installed;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, AddFamily, reinterpret_cast<LPARAM>(&installed), 0);
    std::vector<std::u16string> ordered;
    for (const std::u16string& name : list) {
      if (std::find(installed.begin(), installed.end(), name) != installed.end()) {
        ordered.push_back(name);
      }
    }
    for (const std::u16string& name : installed) {
      if (std::find(ordered.begin(), ordered.end(), name) == ordered.end()) ordered.push_back(name);
    }
    return ordered;
  }();
  return families;
}

// Which family covers a character does not depend on the size: probe faces
// and answers are kept for the life of the process.
class FallbackFinder {
 public:
  // The family for the character, or null when no installed face has it.
  const std::u16string* FamilyFor(HDC dc, char32_t character) {
    auto known = answers_.find(character);
    if (known != answers_.end()) return known->second;
    const std::u16string units = Utf16FromCodePoint(character);
    const std::u16string* found = nullptr;
    for (const std::u16string& family : FallbackFamilies(dc)) {
      if (Probe(family).Has(dc, units)) {
        found = &family;
        break;
      }
    }
    if (answers_.size() > 65536) answers_.clear();
    answers_[character] = found;
    return found;
  }

 private:
  SizedFace& Probe(const std::u16string& family) {
    auto& slot = probes_[family];
    if (!slot) {
      FontRequest request;
      slot = std::make_unique<SizedFace>(LogFont(request, family));
    }
    return *slot;
  }

  std::map<std::u16string, std::unique_ptr<SizedFace>> probes_;
  std::map<char32_t, const std::u16string*> answers_;
};

FallbackFinder& Finder() {
  static FallbackFinder finder;
  return finder;
}

WORD CharacterType(int kind, char16_t unit) {
  WORD type = 0;
  const wchar_t wide = unit;
  GetStringTypeW(static_cast<DWORD>(kind), &wide, 1, &type);
  return type;
}

bool Invisible(char32_t character) {
  if (character >= 0x10000) return false;
  if ((character >= 0x200B && character <= 0x200F) ||
      (character >= 0x2028 && character <= 0x202E) ||
      (character >= 0x2060 && character <= 0x2064) || character == 0xFEFF) {
    return true;
  }
  return (CharacterType(CT_CTYPE1, static_cast<char16_t>(character)) & (C1_SPACE | C1_CNTRL)) != 0;
}

bool IsMark(char32_t character) {
  return character < 0x10000 && (CharacterType(CT_CTYPE3, static_cast<char16_t>(character)) &
                                 (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK)) != 0;
}

// The paragraph's direction: that of its first strong character.
bool RightToLeft(std::u16string_view text) {
  for (const char16_t unit : text) {
    const WORD type = CharacterType(CT_CTYPE2, unit);
    if (type == C2_LEFTTORIGHT) return false;
    if (type == C2_RIGHTTOLEFT) return true;
  }
  return false;
}

struct PlacedGlyph {
  SizedFace* face;
  WORD glyph;
  int x;
  int y;  // upwards from the baseline
};

struct LineMetrics {
  int em = 16;  // the primary face's em in pixels, which fallback faces share
  int baseline = 0;
  int underline_top = 0;
  int underline_thickness = 1;
  int strike_top = 0;
  int strike_thickness = 1;
};

LineMetrics MeasureLine(HDC dc, SizedFace& primary) {
  LineMetrics metrics;
  SelectObject(dc, primary.font());
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  metrics.baseline = text.tmAscent;
  metrics.em = std::max<int>(1, text.tmHeight - text.tmInternalLeading);
  OUTLINETEXTMETRICW outline{};
  outline.otmSize = sizeof outline;
  if (GetOutlineTextMetricsW(dc, sizeof outline, &outline) != 0) {
    metrics.underline_thickness = std::max<int>(1, static_cast<int>(outline.otmsUnderscoreSize));
    metrics.underline_top =
        metrics.baseline - outline.otmsUnderscorePosition - metrics.underline_thickness / 2;
    metrics.strike_thickness = std::max<int>(1, static_cast<int>(outline.otmsStrikeoutSize));
    metrics.strike_top = metrics.baseline - outline.otmsStrikeoutPosition;
  } else {
    metrics.underline_top = metrics.baseline + 1;
    metrics.strike_top = metrics.baseline - text.tmAscent / 3;
  }
  return metrics;
}

// One-bit output takes the glyph hinted for black and white (GGO_BITMAP),
// grey output its 65-level coverage (GGO_GRAY8_BITMAP).
void DrawGlyph(HDC dc, const PlacedGlyph& placed, const LineMetrics& metrics, bool monochrome,
               Coverage& picture) {
  SelectObject(dc, placed.face->font());
  GLYPHMETRICS glyph{};
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  const UINT format = (monochrome ? GGO_BITMAP : GGO_GRAY8_BITMAP) | GGO_GLYPH_INDEX;
  const DWORD size = GetGlyphOutlineW(dc, placed.glyph, format, &glyph, 0, nullptr, &identity);
  if (size == GDI_ERROR || size == 0) return;
  std::vector<uint8_t> bits(size);
  if (GetGlyphOutlineW(dc, placed.glyph, format, &glyph, size, bits.data(), &identity) ==
      GDI_ERROR) {
    return;
  }
  const int width = static_cast<int>(glyph.gmBlackBoxX);
  const int rows = static_cast<int>(glyph.gmBlackBoxY);
  // Rows are DWORD-aligned.
  const size_t row_bytes = monochrome ? (static_cast<size_t>(width) + 7) / 8 : width;
  const size_t pitch = (row_bytes + 3) & ~size_t{3};
  if (pitch * static_cast<size_t>(rows) > bits.size()) return;
  const int left = placed.x + glyph.gmptGlyphOrigin.x;
  const int top = metrics.baseline - placed.y - glyph.gmptGlyphOrigin.y;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* line = bits.data() + static_cast<size_t>(row) * pitch;
    for (int column = 0; column < width; ++column) {
      const int level = monochrome ? ((line[column / 8] & (0x80 >> (column % 8))) != 0 ? 64 : 0)
                                   : std::min<int>(line[column], 64);
      if (level != 0) {
        picture.Blend(left + column, top + row, static_cast<uint8_t>((level * 255 + 32) / 64));
      }
    }
  }
}

void DrawBar(Coverage& picture, int top, int thickness, int width) {
  for (int y = top; y < top + thickness; ++y) {
    for (int x = 0; x < width; ++x) picture.Blend(x, y, 255);
  }
}

// Shapes one run of one face; false when the face cannot shape it at all.
bool ShapeRun(HDC dc, SizedFace& face, std::u16string_view units, SCRIPT_ANALYSIS analysis,
              int& pen, std::vector<PlacedGlyph>& glyphs) {
  SelectObject(dc, face.font());
  std::wstring wide = Wide(units);
  // A run that ends with a mark gets a zero-width non-joiner after it, which
  // changes nothing drawn: wine's Uniscribe reads one glyph beyond a mark it
  // attaches to a ligature, and must find one there.
  if (IsMark(CodePoints(units.substr(units.size() - 1))[0])) wide.push_back(L'\u200C');
  const int length = static_cast<int>(wide.size());
  int capacity = length * 3 / 2 + 16;
  std::vector<WORD> glyph_ids;
  std::vector<WORD> clusters(wide.size());
  std::vector<SCRIPT_VISATTR> attributes;
  int count = 0;
  HRESULT result = E_OUTOFMEMORY;
  for (int attempt = 0; attempt < 4 && result == E_OUTOFMEMORY; ++attempt, capacity *= 2) {
    glyph_ids.resize(static_cast<size_t>(capacity));
    attributes.resize(static_cast<size_t>(capacity));
    result = ScriptShape(dc, face.cache(), wide.c_str(), length, capacity, &analysis,
                         glyph_ids.data(), clusters.data(), attributes.data(), &count);
    if (result == USP_E_SCRIPT_NOT_IN_FONT) {
      analysis.eScript = SCRIPT_UNDEFINED;  // draw the characters unshaped
      result = E_OUTOFMEMORY;
    }
    // A run whose first character shapes to a mark has no base for it: it is
    // drawn without OpenType positioning, which would look for a base before
    // the run (and wine's Uniscribe then reads outside its glyph arrays).
    if (SUCCEEDED(result) && count > 0 && analysis.eScript != SCRIPT_UNDEFINED &&
        clusters[0] < count) {
      const SCRIPT_VISATTR& first = attributes[clusters[0]];
      if (first.fDiacritic || first.fZeroWidth) {
        analysis.eScript = SCRIPT_UNDEFINED;
        result = E_OUTOFMEMORY;
        capacity /= 2;  // the same room again
      }
    }
  }
  if (FAILED(result) || count <= 0) return false;
  std::vector<int> advances(static_cast<size_t>(count));
  std::vector<GOFFSET> offsets(static_cast<size_t>(count));
  ABC abc{};
  if (FAILED(ScriptPlace(dc, face.cache(), glyph_ids.data(), count, attributes.data(), &analysis,
                         advances.data(), offsets.data(), &abc))) {
    return false;
  }
  // Without fLogicalOrder the glyphs of a right-to-left run come in visual
  // order already.
  for (int i = 0; i < count; ++i) {
    glyphs.push_back({&face, glyph_ids[static_cast<size_t>(i)],
                      pen + offsets[static_cast<size_t>(i)].du,
                      offsets[static_cast<size_t>(i)].dv});
    pen += advances[static_cast<size_t>(i)];
  }
  return true;
}

struct Piece {
  size_t start;   // in units
  size_t length;  // in units
  SizedFace* face;
};

}  // namespace

RenderedLine RenderLine(std::u16string_view text, const FontRequest& font, int height) {
  RenderedLine line;
  line.picture = Coverage(0, height);
  if (text.empty() || height <= 0) return line;
  std::lock_guard lock(GdiLock());
  // The faces outlive the device context, so none is still selected into it
  // when it is deleted.
  std::map<std::u16string, std::unique_ptr<SizedFace>> faces;
  MemoryDc dc;
  if (dc.get() == nullptr) return line;
  auto& primary_slot = faces[font.face];
  primary_slot = std::make_unique<SizedFace>(LogFont(font, font.face));
  if (!primary_slot->ok()) return line;
  SizedFace* primary = primary_slot.get();
  const LineMetrics metrics = MeasureLine(dc.get(), *primary);
  // Fallback faces are drawn at the primary face's em, so that their letters
  // match its size whatever their own ascent and descent.
  FontRequest fallback_font = font;
  fallback_font.height = -metrics.em;
  auto face_named = [&](const std::u16string& family) -> SizedFace* {
    auto& slot = faces[family];
    if (!slot) slot = std::make_unique<SizedFace>(LogFont(fallback_font, family));
    return slot->ok() ? slot.get() : nullptr;
  };

  line.right_to_left = RightToLeft(text);
  const std::wstring wide = Wide(text);
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = line.right_to_left ? 1 : 0;
  std::vector<SCRIPT_ITEM> items(wide.size() + 2);
  int item_count = 0;
  if (FAILED(ScriptItemize(wide.c_str(), static_cast<int>(wide.size()),
                           static_cast<int>(items.size()) - 1, &control, &state, items.data(),
                           &item_count)) ||
      item_count <= 0) {
    return line;
  }
  std::vector<BYTE> levels(static_cast<size_t>(item_count));
  for (int i = 0; i < item_count; ++i) levels[static_cast<size_t>(i)] = items[i].a.s.uBidiLevel;
  std::vector<int> visual_to_logical(static_cast<size_t>(item_count));
  ScriptLayout(item_count, levels.data(), visual_to_logical.data(), nullptr);

  std::vector<PlacedGlyph> glyphs;
  int pen = 0;
  for (const int logical : visual_to_logical) {
    const SCRIPT_ITEM& item = items[static_cast<size_t>(logical)];
    const auto begin = static_cast<size_t>(item.iCharPos);
    const auto end = static_cast<size_t>(items[static_cast<size_t>(logical) + 1].iCharPos);
    // Pieces of one face within the item, in logical order.
    std::vector<Piece> pieces;
    for (size_t i = begin; i < end;) {
      const size_t units = i + 1 < end && text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
      const char32_t character = CodePoints(text.substr(i, units))[0];
      SizedFace* face = primary;
      // Marks and invisible characters stay with the face before them when
      // it has them, as they shape with their base.
      if (!pieces.empty() &&
          (Invisible(character) ||
           (IsMark(character) && pieces.back().face->Has(dc.get(), text.substr(i, units))))) {
        face = pieces.back().face;
      } else if (!Invisible(character) && !primary->Has(dc.get(), text.substr(i, units))) {
        if (const std::u16string* family = Finder().FamilyFor(dc.get(), character)) {
          if (SizedFace* fallback = face_named(*family)) face = fallback;
        }
      }
      if (!pieces.empty() && pieces.back().face == face) {
        pieces.back().length += units;
      } else {
        pieces.push_back({i, units, face});
      }
      i += units;
    }
    if (item.a.fRTL) std::reverse(pieces.begin(), pieces.end());
    for (const Piece& piece : pieces) {
      ShapeRun(dc.get(), *piece.face, text.substr(piece.start, piece.length), item.a, pen, glyphs);
    }
  }

  line.advance = std::max(pen, 0);
  Coverage wide_picture(line.advance + height + 2, height);
  for (const PlacedGlyph& glyph : glyphs) {
    DrawGlyph(dc.get(), glyph, metrics, font.monochrome, wide_picture);
  }
  if (font.underline) {
    DrawBar(wide_picture, metrics.underline_top, metrics.underline_thickness, line.advance);
  }
  if (font.strike_out) {
    DrawBar(wide_picture, metrics.strike_top, metrics.strike_thickness, line.advance);
  }
  int used = line.advance;
  for (int x = wide_picture.width() - 1; x >= used; --x) {
    bool inked = false;
    for (int y = 0; y < height && !inked; ++y) inked = wide_picture.At(x, y) != 0;
    if (inked) {
      used = x + 1;
      break;
    }
  }
  line.picture = Coverage(used, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < used; ++x) line.picture.Blend(x, y, wide_picture.At(x, y));
  }
  return line;
}

bool TextNeedsShaping(std::u16string_view text) {
  if (text.empty()) return false;
  const std::wstring wide = Wide(text);
  if (ScriptIsComplex(wide.c_str(), static_cast<int>(wide.size()), SIC_COMPLEX) == S_OK) {
    return true;
  }
  for (const char16_t unit : text) {
    const WORD type = CharacterType(CT_CTYPE2, unit);
    if (type == C2_RIGHTTOLEFT || type == C2_ARABICNUMBER) return true;
  }
  FontRequest font;
  font.face = NameFace();
  std::lock_guard lock(GdiLock());
  SizedFace primary(LogFont(font, font.face));
  MemoryDc dc;
  if (dc.get() == nullptr || !primary.ok()) return true;
  bool missing = false;
  for (size_t i = 0; i < text.size() && !missing;) {
    const size_t units = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
    const char32_t character = CodePoints(text.substr(i, units))[0];
    missing = !Invisible(character) && !primary.Has(dc.get(), text.substr(i, units));
    i += units;
  }
  return missing;
}

bool TextCanBeDrawn(std::u16string_view text) {
  FontRequest font;
  font.face = NameFace();
  std::lock_guard lock(GdiLock());
  SizedFace primary(LogFont(font, font.face));
  MemoryDc dc;
  if (dc.get() == nullptr || !primary.ok()) return false;
  bool drawable = true;
  for (size_t i = 0; i < text.size() && drawable;) {
    const size_t units = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
    const char32_t character = CodePoints(text.substr(i, units))[0];
    drawable = Invisible(character) || primary.Has(dc.get(), text.substr(i, units)) ||
               Finder().FamilyFor(dc.get(), character) != nullptr;
    i += units;
  }
  return drawable;
}

}  // namespace glyphlib
