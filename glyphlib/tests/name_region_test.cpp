// Ordinals 3 to 6: every region filled whole and within its size, whatever
// the name; the code region reads back as the name; clipping keeps the
// name's beginning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "glyphlib.h"
#include "test_text.h"

namespace glyphtest {
namespace {

// One region format and the pixel grid its bitmap decodes to. The sizes hang together:
// bitmap_bytes is columns times the whole bytes a column of rows pixels takes, so 20 rows by 80
// columns is 3 * 80 = 240, and 30 by 150 is 4 * 150 = 600. A new row must keep that relation, or
// the pixel loops below read the wrong bytes.
struct RegionCase {
  int ordinal;
  int32_t size;
  size_t bitmap_bytes;
  size_t code_bytes;
  int rows;
  int columns;
  bool utf16_code;
};

// The formats of docs/glyphs.md.
const RegionCase kRegions[] = {
    {3, 8, 96, 10, 8, 96, false},    {3, 20, 240, 22, 20, 80, false},
    {3, 30, 600, 60, 30, 150, true}, {4, 24, 384, 26, 24, 128, false},
    {4, 30, 600, 60, 30, 150, true}, {5, 24, 384, 26, 24, 128, false},
    {5, 30, 600, 60, 30, 150, true}, {6, 24, 384, 52, 24, 128, true},
    {6, 30, 600, 60, 30, 150, true},
};

// Starts at -1, a value no successful render may report, so an output the call left alone shows
// up. Ordinal 3 has no width or advance and ordinal 4 no advance; those members stay -1 after
// Render.
struct Rendered {
  int32_t result = -1;
  int32_t width = -1;
  int32_t advance = -1;
};

// Passes the two regions to the export that the ordinal names and gathers its outputs in one
// value, so the tests can loop over formats. An ordinal other than 3, 4 or 5 goes to the ordinal 6
// export.
Rendered Render(const RegionCase& region, const std::u16string& text, GuardedRegion& bitmap,
                GuardedRegion& code) {
  Rendered out;
  switch (region.ordinal) {
    case 3:
      out.result = GlyphRenderPlain(text.c_str(), bitmap.data(), code.data(), region.size);
      break;
    case 4:
      out.result =
          GlyphRenderWithWidth(text.c_str(), bitmap.data(), code.data(), &out.width, region.size);
      break;
    case 5:
      out.result = GlyphRenderWithMetrics(text.c_str(), bitmap.data(), code.data(), &out.width,
                                          &out.advance, region.size);
      break;
    default:
      out.result = GlyphRenderWithMetricsAlt(text.c_str(), bitmap.data(), code.data(), &out.width,
                                             &out.advance, region.size);
      break;
  }
  return out;
}

// Gives the column just past the rightmost ink, not a count of inked columns: ink in columns 2 and
// 9 only gives 10, and a blank bitmap gives 0. That makes it directly comparable with the width an
// export reports.
int InkedColumns(const RegionCase& region, const GuardedRegion& bitmap) {
  int last = 0;
  for (int x = 0; x < region.columns; ++x) {
    for (int y = 0; y < region.rows; ++y) {
      if (OneBitPixel(bitmap.data(), region.rows, x, y)) last = x + 1;
    }
  }
  return last;
}

// Renders each sample into each format with fresh guarded regions, then checks the guards, the
// fill, the padding bits and the reported numbers against the pixels.
TEST(NameRegions, EveryRegionIsFilledWithinItsSizeForEveryName) {
  for (const RegionCase& region : kRegions) {
    for (const SampleText& sample : SampleTexts()) {
      SCOPED_TRACE(testing::Message() << "ordinal " << region.ordinal << " size " << region.size
                                      << ", " << sample.label);
      GuardedRegion bitmap(region.bitmap_bytes);
      GuardedRegion code(region.code_bytes);
      const Rendered out = Render(region, sample.text, bitmap, code);
      EXPECT_EQ(out.result, 1);
      EXPECT_TRUE(bitmap.GuardsIntact());
      EXPECT_TRUE(code.GuardsIntact());
      // Written whole: no byte keeps the pattern it started with.
      for (size_t i = 0; i < bitmap.size(); ++i) {
        // A byte still at 0x5A counts as never written, which holds as long as no sample draws a
        // column byte of exactly 01011010.
        ASSERT_NE(bitmap[i], GuardedRegion::kPatternByte) << "bitmap byte " << i;
      }
      // The padding bits below the last row are blank.
      const int column_bytes = (region.rows + 7) / 8;
      for (int x = 0; x < region.columns; ++x) {
        // Runs only where the rows do not fill whole bytes: 20 rows take 3 bytes, so y goes from
        // 20 to 23, and 30 rows take 4, so y is 30 and 31. For 8 and 24 rows there is nothing to
        // check.
        for (int y = region.rows; y < column_bytes * 8; ++y) {
          ASSERT_FALSE(OneBitPixel(bitmap.data(), region.rows, x, y)) << x << "," << y;
        }
      }
      // True for the empty name as well as for spaces alone, since the search finds no other
      // character in either.
      const bool blank = sample.text.find_first_not_of(u' ') == std::u16string::npos;
      const int inked = InkedColumns(region, bitmap);
      if (blank) {
        EXPECT_EQ(inked, 0);
        // A name of spaces leaves zeros in the code region too, not space characters.
        for (size_t i = 0; i < code.size(); ++i) EXPECT_EQ(code[i], 0) << "code byte " << i;
      } else {
        EXPECT_GT(inked, 0);
      }
      if (region.ordinal >= 4) {
        // The last ink must lie inside the reported width, and the width inside the region. The
        // width may exceed the ink, because a glyph can leave blank columns on its right.
        EXPECT_GE(out.width, inked);
        EXPECT_LE(out.width, region.columns);
      }
      if (region.ordinal >= 5) {
        // There is no upper bound here, because the advance of a clipped name may exceed the
        // region.
        EXPECT_GE(out.advance, blank ? 0 : 1);
      }
    }
  }
}

TEST(NameRegions, TooWideANameIsClippedAndReportedByItsAdvance) {
  // Picked by position, so a sample inserted earlier in SampleTexts changes which name this test
  // renders.
  const std::u16string name = SampleTexts()[4].text;  // the long Latin name
  for (const RegionCase& region : kRegions) {
    // Ordinals 3 and 4 do not report an advance.
    if (region.ordinal < 5) continue;
    SCOPED_TRACE(testing::Message() << "ordinal " << region.ordinal << " size " << region.size);
    GuardedRegion bitmap(region.bitmap_bytes);
    GuardedRegion code(region.code_bytes);
    const Rendered out = Render(region, name, bitmap, code);
    // The width stops at the region's edge while the advance goes on, so a caller can tell a
    // clipped name by an advance greater than the width.
    EXPECT_EQ(out.width, region.columns);
    EXPECT_GT(out.advance, region.columns);
    EXPECT_TRUE(bitmap.GuardsIntact());
  }
}

TEST(NameRegions, UnknownSizesAndNullRegionsWriteNothing) {
  const std::u16string name = u"Anna";
  struct Refused {
    int ordinal;
    int32_t size;
  };
  // Sizes are accepted per ordinal: 24 is refused for ordinal 3 though ordinals 4 to 6 take it,
  // and 8 and 20 are refused outside ordinal 3. Zero and -1 belong to no format.
  for (const Refused refused : {Refused{3, 24}, Refused{3, 0}, Refused{4, 8}, Refused{4, 20},
                                Refused{5, 8}, Refused{6, 20}, Refused{5, -1}}) {
    SCOPED_TRACE(testing::Message() << "ordinal " << refused.ordinal << " size " << refused.size);
    // The buffers have the largest format's size whatever the refused size, so a call that draws
    // after all does so inside the region, where Untouched sees it.
    const RegionCase region{refused.ordinal, refused.size, 600, 60, 30, 150, true};
    GuardedRegion bitmap(region.bitmap_bytes);
    GuardedRegion code(region.code_bytes);
    const Rendered out = Render(region, name, bitmap, code);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(bitmap.Untouched());
    EXPECT_TRUE(code.Untouched());
  }
  uint8_t code[60] = {};
  uint8_t bitmap[600] = {};
  int32_t width = 0;
  int32_t advance = 0;
  // These calls use a size their ordinal accepts, 8 or 24, so the null pointer is the only ground
  // for refusal. Each output pointer the export takes is required, the width and the advance
  // included.
  EXPECT_EQ(GlyphRenderPlain(name.c_str(), nullptr, code, 8), 0);
  EXPECT_EQ(GlyphRenderPlain(name.c_str(), bitmap, nullptr, 8), 0);
  EXPECT_EQ(GlyphRenderWithWidth(name.c_str(), bitmap, code, nullptr, 24), 0);
  EXPECT_EQ(GlyphRenderWithMetrics(name.c_str(), bitmap, code, &width, nullptr, 24), 0);
  EXPECT_EQ(GlyphRenderWithMetricsAlt(name.c_str(), bitmap, code, nullptr, &advance, 24), 0);
  // A null text is an empty name: blank regions.
  EXPECT_EQ(GlyphRenderPlain(nullptr, bitmap, code, 8), 1);
}

TEST(NameRegions, TheCodeRegionHoldsTheNameAsTheTerminalReadsItBack) {
  // ANSI regions: the name's bytes, cut at the region, the rest zero.
  GuardedRegion bitmap(96);
  GuardedRegion code(10);
  GlyphRenderPlain(u"Anna Smith-Jones", bitmap.data(), code.data(), 8);
  // The length is given explicitly because a name that fills the region leaves no terminating
  // zero: all 10 bytes are text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.data()), 10), "Anna Smith");
  // A new region starts as pattern bytes, so the eight zeros expected after "Bo" must have been
  // written by this call.
  GuardedRegion short_code(10);
  GlyphRenderPlain(u"Bo", bitmap.data(), short_code.data(), 8);
  const uint8_t expected_short[10] = {'B', 'o', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(short_code.data(), expected_short, 10), 0);

  // Characters beyond ASCII in the system ANSI code page.
#ifdef _WIN32
  const bool western = GetACP() == 1252;
#else
  setenv("TOLVA_ANSI_CODEPAGE", "CP1252", 1);
  const bool western = true;
#endif
  if (western) {
    GuardedRegion accented(10);
    GlyphRenderPlain(u"Zo\u00EB \u738B", bitmap.data(), accented.data(), 8);
    // U+00EB has the single byte 0xEB in code page 1252. U+738B has none there and becomes one
    // question mark.
    const uint8_t expected_accented[10] = {'Z', 'o', 0xEB, ' ', '?', 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(accented.data(), expected_accented, 10), 0);
  }
#ifndef _WIN32
  // A double-byte character that would need bytes 10 and 11 is left out whole.
  setenv("TOLVA_ANSI_CODEPAGE", "CP932", 1);
  GuardedRegion japanese(10);
  GlyphRenderPlain(u"a\u3042\u3044\u3046\u3048\u304A", bitmap.data(), japanese.data(), 8);
  // The letter takes one byte and four kana take two each, 9 in all. The fifth kana does not fit
  // in the one byte left, which stays zero.
  const uint8_t expected_japanese[10] = {'a', 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x82, 0xA6, 0};
  EXPECT_EQ(std::memcmp(japanese.data(), expected_japanese, 10), 0);
  EXPECT_TRUE(japanese.GuardsIntact());
  // The environment belongs to the whole process, so the code page is put back for the tests that
  // follow.
  unsetenv("TOLVA_ANSI_CODEPAGE");
#endif

  // UTF-16 regions: little-endian units; a surrogate pair is never cut.
  GuardedRegion wide_bitmap(384);
  GuardedRegion wide_code(52);
  int32_t width = 0;
  int32_t advance = 0;
  GlyphRenderWithMetricsAlt(u"\u05D3\u05D5\u05D3", wide_bitmap.data(), wide_code.data(), &width,
                            &advance, 24);
  const uint8_t expected_wide[8] = {0xD3, 0x05, 0xD5, 0x05, 0xD3, 0x05, 0, 0};
  EXPECT_EQ(std::memcmp(wide_code.data(), expected_wide, 8), 0);
  // These fill bytes 0 to 49 of the 52. One unit is left, too little for the pair, so bytes 50 and
  // 51 must be zero while byte 48 still holds the last letter.
  std::u16string cut(25, u'a');
  cut += u"\U00020000";  // needs units 26 and 27 of a 26-unit region
  GlyphRenderWithMetricsAlt(cut.c_str(), wide_bitmap.data(), wide_code.data(), &width, &advance,
                            24);
  EXPECT_EQ(wide_code[48], 'a');
  EXPECT_EQ(wide_code[50], 0);
  EXPECT_EQ(wide_code[51], 0);
  EXPECT_TRUE(wide_code.GuardsIntact());
}

// Ordinal 7 shows the clipping rule on a bitmap of any width: a line cut
// to the width of its first word shows exactly that word, on the left for a
// left-to-right name and on the right for a right-to-left one.
TEST(NameRegions, ClippingKeepsTheBeginningOfTheName) {
  const glyphlib_font_record font = DejaVuRecord(16);
  const int height = 20;
  for (const auto& [first, whole] :
       {std::pair<std::u16string, std::u16string>{u"1234", u"1234 5678 9012 3456"},
        {u"\u05D3\u05D5\u05D3", u"\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF \u05DC\u05D5\u05D9"}}) {
    // Four bits a pixel at height 20 make 10 bytes a column.
    std::vector<uint8_t> alone(200 * 10);
    int32_t width = 0;
    ASSERT_EQ(GlyphRenderFont(first.c_str(), 200, height, &font, alone.data(), &width), 1);
    ASSERT_GT(width, 0);
    // A width short of the full 200 columns shows that the first word was not itself clipped, so
    // it can serve as the measure for the second call.
    ASSERT_LT(width, 200);
    std::vector<uint8_t> clipped(static_cast<size_t>(width) * 10);
    int32_t clipped_width = 0;
    ASSERT_EQ(GlyphRenderFont(whole.c_str(), width, height, &font, clipped.data(), &clipped_width),
              1);
    EXPECT_EQ(clipped_width, width);
    // The same but for the word space's neighbourhood: a column or two.
    int differing = 0;
    for (int x = 0; x < width; ++x) {
      bool same = true;
      for (int y = 0; y < height; ++y) {
        // A column counts as the same only if every pixel is within 2 of the 15 grey levels. Both
        // bitmaps are read from column 0, so the right-to-left word drawn alone must also begin at
        // the left edge. Keeping the wrong end would show other characters and differ in far more
        // than two columns.
        same = same && std::abs(NibblePixel(alone.data(), height, x, y) -
                                NibblePixel(clipped.data(), height, x, y)) <= 2;
      }
      differing += same ? 0 : 1;
    }
    EXPECT_LE(differing, 2);
  }
}

}  // namespace
}  // namespace glyphtest
