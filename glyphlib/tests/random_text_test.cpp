// Whatever the text and whatever the font record, nothing is written past a
// region: random UTF-16 (lone surrogates, controls, marks, every script the
// samples use, private use) into every name region and into font bitmaps of
// random sizes, with guard bytes around each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "glyphlib.h"
#include "test_text.h"

namespace glyphtest {
namespace {

// Picks a range first and then a unit within it, so the few control characters come up as often as
// the thousands of CJK ones. Surrogates are drawn singly, which leaves many unpaired. No range
// includes zero, so c_str() hands over the whole text. The length is 0 to 80 units.
std::u16string RandomText(std::mt19937& random) {
  struct Range {
    char16_t first;
    char16_t last;
  };
  static const Range kRanges[] = {
      {0x0001, 0x001F}, {0x0020, 0x007E}, {0x00A0, 0x024F}, {0x0300, 0x036F}, {0x0590, 0x05FF},
      {0x0600, 0x06FF}, {0x0E00, 0x0E7F}, {0x200B, 0x202E}, {0x3040, 0x30FF}, {0x4E00, 0x9FFF},
      {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {0xE000, 0xF8FF}, {0xFE70, 0xFEFF}, {0xFFF0, 0xFFFF},
  };
  std::uniform_int_distribution<int> length(0, 80);
  std::uniform_int_distribution<size_t> range(0, std::size(kRanges) - 1);
  std::u16string text;
  for (int i = length(random); i > 0; --i) {
    const Range& r = kRanges[range(random)];
    // Draws as int because the standard distribution does not accept char16_t as its type.
    text.push_back(
        static_cast<char16_t>(std::uniform_int_distribution<int>(r.first, r.last)(random)));
  }
  return text;
}

TEST(RandomText, NoRegionIsWrittenPastWhateverTheName) {
  struct Region {
    int ordinal;
    int32_t size;
    size_t bitmap_bytes;
    size_t code_bytes;
    int32_t columns;
  };
  const Region regions[] = {{3, 8, 96, 10, 96},    {3, 20, 240, 22, 80},  {3, 30, 600, 60, 150},
                            {4, 24, 384, 26, 128}, {4, 30, 600, 60, 150}, {5, 24, 384, 26, 128},
                            {5, 30, 600, 60, 150}, {6, 24, 384, 52, 128}, {6, 30, 600, 60, 150}};
  // The fixed seed repeats the same texts on each run with a given standard library; the
  // distributions may map the numbers differently in another.
  std::mt19937 random(20261223);
  for (int round = 0; round < 120; ++round) {
    const std::u16string text = RandomText(random);
    // The formats take turns: 120 rounds over 9 formats give each at least 13 texts.
    const Region& region = regions[static_cast<size_t>(round) % std::size(regions)];
    SCOPED_TRACE(testing::Message() << "round " << round << ", ordinal " << region.ordinal);
    GuardedRegion bitmap(region.bitmap_bytes);
    GuardedRegion code(region.code_bytes);
    int32_t width = -1;
    int32_t advance = -1;
    int32_t result = 0;
    switch (region.ordinal) {
      case 3:
        result = GlyphRenderPlain(text.c_str(), bitmap.data(), code.data(), region.size);
        break;
      case 4:
        result =
            GlyphRenderWithWidth(text.c_str(), bitmap.data(), code.data(), &width, region.size);
        break;
      case 5:
        result = GlyphRenderWithMetrics(text.c_str(), bitmap.data(), code.data(), &width, &advance,
                                        region.size);
        break;
      default:
        result = GlyphRenderWithMetricsAlt(text.c_str(), bitmap.data(), code.data(), &width,
                                           &advance, region.size);
        break;
    }
    EXPECT_EQ(result, 1);
    // Asserts rather than expects, so the test ends at the first overrun, with the round and
    // ordinal in the trace.
    ASSERT_TRUE(bitmap.GuardsIntact());
    ASSERT_TRUE(code.GuardsIntact());
    if (region.ordinal >= 4) {
      EXPECT_GE(width, 0);
      EXPECT_LE(width, region.columns);
    }
    // The answers are not checked, since random text has no known one; the calls only have to come
    // back from whatever they are given.
    GlyphTextNeedsPrep(text.c_str());
    GlyphPrepareText(text.c_str());
  }
}

// Sequences the random texts found that a shaper can stumble on: a mark on
// a lam-alef ligature at the end of a right-to-left run, and a mark cut from
// its base by a change of face.
TEST(RandomText, MarksAtTheEdgesOfRunsRenderWithinTheRegion) {
  const std::u16string texts[] = {
      u"\u0644\u0627\u0653", u"\uFEF9\u0653",
      u"\u0E29\u05AE\uFEA6", u"\u0E75\u05AE\uFFFE\uFEA6\u30C4\uF3DC",
      u"\u0653\u0644\u0627", u"A\u0644\u0627\u0653 ",
  };
  for (const std::u16string& text : texts) {
    GuardedRegion bitmap(384);
    GuardedRegion code(52);
    int32_t width = -1;
    int32_t advance = -1;
    EXPECT_EQ(
        GlyphRenderWithMetricsAlt(text.c_str(), bitmap.data(), code.data(), &width, &advance, 24),
        1);
    EXPECT_TRUE(bitmap.GuardsIntact());
    EXPECT_GT(width, 0);
  }
}

TEST(RandomText, NoFontBitmapIsWrittenPastWhateverTheRecord) {
  std::mt19937 random(4464);
  // An empty face name and one that is not installed must still render with result 1, just as the
  // real faces do.
  const char16_t* faces[] = {u"DejaVu Sans", u"", u"No Such Face", u"DejaVu Serif"};
  for (int round = 0; round < 80; ++round) {
    const std::u16string text = RandomText(random);
    const int width = std::uniform_int_distribution<int>(1, 90)(random);
    // Odd heights matter as much as even ones: the last byte of a column is then only half used.
    const int height = std::uniform_int_distribution<int>(1, 41)(random);
    glyphlib_font_record font{};
    font.height = std::uniform_int_distribution<int>(-70, 70)(random);
    // Every tenth round takes an extreme height: rounds 9, 29, 49 and 69 the smallest, rounds 19,
    // 39, 59 and 79 the largest. The smallest has no positive counterpart in 32 bits, so code that
    // simply negates a height would overflow.
    if (round % 10 == 9) font.height = round % 20 == 9 ? INT32_MIN : INT32_MAX;
    font.width = std::uniform_int_distribution<int>(-20, 40)(random);
    font.weight = std::uniform_int_distribution<int>(0, 1000)(random);
    // The periods 2, 3 and 5 share no factor, so all eight combinations of the three styles occur
    // within 30 rounds.
    font.italic = static_cast<uint8_t>(round % 2);
    font.underline = static_cast<uint8_t>(round % 3 == 0);
    font.strike_out = static_cast<uint8_t>(round % 5 == 0);
    const std::u16string face = faces[static_cast<size_t>(round) % std::size(faces)];
    // Copies no terminator; the record was zeroed when created, which ends the name.
    std::copy(face.begin(), face.end(), font.face_name);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << width << " x " << height
                                    << ", font height " << font.height);
    // The region is exactly as large as the layout needs, so one byte too many lands in a guard:
    // 90 columns at height 41 take 90 * 21 = 1890 bytes.
    GuardedRegion bitmap(static_cast<size_t>(width) * static_cast<size_t>((height + 1) / 2));
    int32_t real_width = -1;
    EXPECT_EQ(GlyphRenderFont(text.c_str(), width, height, &font, bitmap.data(), &real_width), 1);
    ASSERT_TRUE(bitmap.GuardsIntact());
    EXPECT_GE(real_width, 0);
    EXPECT_LE(real_width, width);
  }
}

}  // namespace
}  // namespace glyphtest
