// Ordinal 7: the four-bit column-by-column bitmap, its size for odd
// heights, the font record's effects and the checks on what it is handed.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "glyphlib.h"
#include "test_text.h"

namespace glyphtest {
namespace {

struct Ink {
  // Sum of the pixel values, not a count of inked pixels, so darker strokes raise it as well as
  // wider ones.
  int total = 0;
  int top = -1;     // first inked row
  int bottom = -1;  // last inked row
};

Ink Measure(const uint8_t* bitmap, int width, int height) {
  Ink ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int value = NibblePixel(bitmap, height, x, y);
      ink.total += value;
      if (value != 0) {
        // Rows are visited from the top down, so the first hit fixes the top and the latest hit is
        // the bottom. A blank bitmap leaves both at -1.
        if (ink.top < 0) ink.top = y;
        ink.bottom = y;
      }
    }
  }
  return ink;
}

size_t BitmapBytes(int width, int height) {
  // Two pixels share a byte and each column starts on a new one, so an odd height rounds up per
  // column: 10 x 5 takes 10 * 3 = 30 bytes.
  return static_cast<size_t>(width) * static_cast<size_t>((height + 1) / 2);
}

#ifdef _WIN32
// A LOGFONTW passes for the record as it is.
static_assert(sizeof(LOGFONTW) == sizeof(glyphlib_font_record));
// Equal sizes alone would not show fields that had changed places, so offsets along the record are
// compared too.
static_assert(offsetof(LOGFONTW, lfWeight) == offsetof(glyphlib_font_record, weight));
static_assert(offsetof(LOGFONTW, lfItalic) == offsetof(glyphlib_font_record, italic));
static_assert(offsetof(LOGFONTW, lfStrikeOut) == offsetof(glyphlib_font_record, strike_out));
static_assert(offsetof(LOGFONTW, lfFaceName) == offsetof(glyphlib_font_record, face_name));
#endif

TEST(FontBitmap, FillsWidthTimesHalfTheHeightRoundedUpAndNoMore) {
  const glyphlib_font_record font = DejaVuRecord(12);
  for (const int height : {1, 5, 7, 13, 16, 31}) {
    for (const int width : {1, 10, 64}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      // The region has exactly the size the bitmap needs, so a write of even one byte too many
      // falls outside it.
      GuardedRegion bitmap(BitmapBytes(width, height));
      // Starts at a value no successful render may report, which shows that the call stored a
      // width.
      int32_t real_width = -1;
      ASSERT_EQ(GlyphRenderFont(u"Hg", width, height, &font, bitmap.data(), &real_width), 1);
      EXPECT_TRUE(bitmap.GuardsIntact());
      // Blank columns and padding count too: the renderer has to write the whole buffer, not just
      // the inked part.
      for (size_t i = 0; i < bitmap.size(); ++i) {
        ASSERT_NE(bitmap[i], GuardedRegion::kPatternByte) << "byte " << i;
      }
      EXPECT_GE(real_width, 1);
      EXPECT_LE(real_width, width);
      if (height % 2 == 1) {
        // The low nibble of each column's last byte is padding.
        for (int x = 0; x < width; ++x) {
          // The size of the first x + 1 columns, less one, is the index of column x's last byte.
          // With height 5 and x = 2 that is 3 * 3 - 1 = 8.
          EXPECT_EQ(bitmap[BitmapBytes(x + 1, height) - 1] & 0x0F, 0) << "column " << x;
        }
      }
    }
  }
}

TEST(FontBitmap, PixelsLieColumnByColumnWithTheUpperPixelInTheHighNibble) {
  // A vertical bar at the left: its ink fills whole columns, so consecutive
  // bytes of one column hold ink and the rows below the glyph stay blank.
  const glyphlib_font_record font = DejaVuRecord(20);
  const int width = 12;
  const int height = 25;
  GuardedRegion bitmap(BitmapBytes(width, height));
  int32_t real_width = 0;
  ASSERT_EQ(GlyphRenderFont(u"l", width, height, &font, bitmap.data(), &real_width), 1);
  int best_column = -1;
  int best_ink = 0;
  for (int x = 0; x < width; ++x) {
    int ink = 0;
    for (int y = 0; y < height; ++y) ink += NibblePixel(bitmap.data(), height, x, y);
    // Finds the column with the most ink, as the bar's exact place depends on the font. On a tie
    // the leftmost column stays.
    if (ink > best_ink) {
      best_ink = ink;
      best_column = x;
    }
  }
  // A -1 left here would become a huge offset in the size_t cast below.
  ASSERT_GE(best_column, 0);
  // DejaVu's "l" stands on the baseline and rises to the ascender: full ink
  // from about row 4 to row 18 of a 20-pixel em in a 25-row bitmap.
  const size_t column = static_cast<size_t>(best_column) * 13;
  int full_rows = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t byte = bitmap[column + static_cast<size_t>(y / 2)];
    // Unpacked by hand, so that NibblePixel, which the other checks lean on, is itself held to the
    // layout. Rows 4 and 5 share byte 2 of the column: row 4 is its high nibble, row 5 its low
    // one.
    const int value = y % 2 == 0 ? byte >> 4 : byte & 0x0F;
    EXPECT_EQ(value, NibblePixel(bitmap.data(), height, best_column, y));
    // A nibble goes up to 15; 12 and above counts as full, which leaves room for a bar that covers
    // its pixels only partly.
    if (value >= 12) ++full_rows;
  }
  EXPECT_GE(full_rows, 12);
  EXPECT_EQ(NibblePixel(bitmap.data(), height, best_column, height - 1), 0);
}

TEST(FontBitmap, TheRecordsWeightSlantAndLinesChangeTheInk) {
  const int width = 80;
  const int height = 24;
  auto render = [&](const glyphlib_font_record& font) {
    std::vector<uint8_t> bitmap(BitmapBytes(width, height));
    int32_t real_width = 0;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this lambda
    // returns an Ink.
    EXPECT_EQ(GlyphRenderFont(u"Tolva", width, height, &font, bitmap.data(), &real_width), 1);
    return Measure(bitmap.data(), width, height);
  };
  const glyphlib_font_record plain = DejaVuRecord(16);
  const Ink regular = render(plain);
  ASSERT_GT(regular.total, 0);

  glyphlib_font_record bold = plain;
  bold.weight = 700;
  // Bold must add more than a tenth: a regular total of 1000 asks for over 1100. Multiplying first
  // matters, as 11 / 10 alone is 1 in integers.
  EXPECT_GT(render(bold).total, regular.total * 11 / 10);

  glyphlib_font_record underlined = plain;
  underlined.underline = 1;
  const Ink with_line = render(underlined);
  EXPECT_GT(with_line.bottom, regular.bottom);  // the line lies below the letters

  glyphlib_font_record struck = plain;
  struck.strike_out = 1;
  const Ink with_strike = render(struck);
  EXPECT_GT(with_strike.total, regular.total);
  // An unchanged bottom row tells this line from an underline: it crosses the letters and adds
  // nothing below them.
  EXPECT_EQ(with_strike.bottom, regular.bottom);

  glyphlib_font_record italic = plain;
  italic.italic = 1;
  // Slanting may raise or lower the total, so this asks only that something is drawn.
  EXPECT_NE(render(italic).total, 0);

  // A cell height (positive) fits ascent and descent into the pixels: the
  // same number as an em height (negative) gives smaller letters.
  glyphlib_font_record cell = plain;
  cell.height = 16;
  EXPECT_LT(render(cell).total, regular.total);
}

TEST(FontBitmap, AnEmptyMessageGivesABlankBitmapAndNoWidth) {
  const glyphlib_font_record font = DejaVuRecord(12);
  GuardedRegion bitmap(BitmapBytes(10, 5));
  int32_t real_width = -1;
  EXPECT_EQ(GlyphRenderFont(u"", 10, 5, &font, bitmap.data(), &real_width), 1);
  EXPECT_EQ(real_width, 0);
  for (size_t i = 0; i < bitmap.size(); ++i) EXPECT_EQ(bitmap[i], 0);
  // A null message counts as an empty one and succeeds, unlike a null font or bitmap.
  EXPECT_EQ(GlyphRenderFont(nullptr, 10, 5, &font, bitmap.data(), &real_width), 1);
  EXPECT_EQ(real_width, 0);
}

TEST(FontBitmap, RefusesWhatItCannotFill) {
  const glyphlib_font_record font = DejaVuRecord(12);
  // 64 bytes would hold the 30 of a 10 x 5 bitmap, so the refusals do not come from a short
  // buffer.
  GuardedRegion bitmap(64);
  int32_t real_width = -1;
  struct Bad {
    int32_t width;
    int32_t height;
    bool null_font;
    bool null_bitmap;
  };
  // Each case breaks one condition. The last has positive sides, but its bitmap would need 2^20 *
  // 2^19 = 2^39 bytes, far past a 32-bit count.
  for (const Bad bad : {Bad{0, 5, false, false}, Bad{10, 0, false, false}, Bad{-3, 5, false, false},
                        Bad{10, -1, false, false}, Bad{10, 5, true, false}, Bad{10, 5, false, true},
                        Bad{1 << 20, 1 << 20, false, false}}) {
    // Set again for each case, so the 0 expected below has to be stored by the refused call itself
    // and not left by the one before.
    real_width = -1;
    EXPECT_EQ(GlyphRenderFont(u"x", bad.width, bad.height, bad.null_font ? nullptr : &font,
                              bad.null_bitmap ? nullptr : bitmap.data(), &real_width),
              0);
    EXPECT_EQ(real_width, 0);
  }
  EXPECT_TRUE(bitmap.Untouched());
  EXPECT_EQ(GlyphRenderFont(u"x", 10, 5, &font, bitmap.data(), nullptr), 0);
  EXPECT_TRUE(bitmap.Untouched());
}

TEST(FontBitmap, AFaceNameFillingTheWholeFieldIsReadNoFurther) {
  glyphlib_font_record font = DejaVuRecord(12);
  // With all units filled, a reader that looks only for a terminator would run past the end of the
  // array.
  for (auto& unit : font.face_name) unit = u'Q';  // no terminator
  GuardedRegion bitmap(BitmapBytes(30, 14));
  int32_t real_width = 0;
  EXPECT_EQ(GlyphRenderFont(u"Ok", 30, 14, &font, bitmap.data(), &real_width), 1);
  EXPECT_GT(real_width, 0);  // an unknown face falls back to the default one
  EXPECT_TRUE(bitmap.GuardsIntact());
}

TEST(FontBitmap, CallsFromManyThreadsAtOnceGiveWhatOneThreadGets) {
  const std::vector<std::u16string> texts = {u"Anna", u"\u0645\u062D\u0645\u062F",
                                             u"\u738B\u5C0F\u660E", u"\u05D3\u05D5\u05D3"};
  const glyphlib_font_record font = DejaVuRecord(14);
  const int width = 60;
  const int height = 18;
  auto render = [&](const std::u16string& text) {
    std::vector<uint8_t> bitmap(BitmapBytes(width, height));
    int32_t real_width = 0;
    GlyphRenderFont(text.c_str(), width, height, &font, bitmap.data(), &real_width);
    return bitmap;
  };
  // The reference bitmaps are made one after another before any thread starts; the threads then
  // only read them.
  std::vector<std::vector<uint8_t>> expected;
  for (const std::u16string& text : texts) expected.push_back(render(text));
  std::vector<int> mismatches(texts.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < texts.size(); ++t) {
    // t is captured by value because the loop changes it while earlier threads run. Each thread
    // counts in its own element of mismatches, so no lock is needed.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        if (render(texts[t]) != expected[t]) ++mismatches[t];
      }
    });
  }
  // Joining comes before the counts are read, and before the locals the threads hold by reference
  // go away.
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < texts.size(); ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
}  // namespace glyphtest
