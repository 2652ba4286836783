// Ordinals 1 and 2: which names need preparation, and which cannot be drawn.
#include <gtest/gtest.h>

#include <string>

#include "glyphlib.h"
#include "test_text.h"

namespace glyphtest {
namespace {

// The two expected answers are independent: a name can need preparation and succeed at it (1, 1)
// or fail (1, 0), and a plain name needs none and still prepares with success (0, 1).
struct PreparationCase {
  const char* label;
  std::u16string text;
  uint8_t needs_preparation;
  uint8_t prepared;
};

TEST(Preparation, NamesThatNeedShapingOrAnotherFaceAndNamesNoFaceCanDraw) {
  const PreparationCase cases[] = {
      {"plain Latin", u"Anna Smith", 0, 1},
      {"precomposed accents", u"Zo\u00EB Mu\u00F1oz", 0, 1},
      {"Cyrillic", u"\u0418\u0432\u0430\u043D", 0, 1},
      {"combining accent", u"Se\u0301verine", 1, 1},
      {"Arabic joins", u"\u0645\u062D\u0645\u062F", 1, 1},
      {"Hebrew runs right to left", u"\u05D3\u05D5\u05D3", 1, 1},
      {"CJK needs a face beside DejaVu Sans", u"\u738B\u5C0F\u660E", 1, 1},
      {"private use: no face has it", u"Ann\uE123", 1, 0},
      {"unassigned plane 16 character", u"A\U0010FFFD", 1, 0},
      {"empty", u"", 0, 1},
  };
  for (const PreparationCase& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(GlyphTextNeedsPrep(test.text.c_str()), test.needs_preparation);
    EXPECT_EQ(GlyphPrepareText(test.text.c_str()), test.prepared);
  }
  // Null is not treated as the empty name here: preparing "" gives 1, preparing null gives 0.
  EXPECT_EQ(GlyphTextNeedsPrep(nullptr), 0);
  EXPECT_EQ(GlyphPrepareText(nullptr), 0);
}

// Uses private-use characters like the one preparation refuses above: rendering still returns 1,
// so a failed preparation does not block drawing. The buffers match ordinal 5 at size 24, 128
// columns of 3 bytes.
TEST(Preparation, ANameNoFaceCanDrawStillRendersWithinItsRegion) {
  GuardedRegion bitmap(384);
  GuardedRegion code(26);
  int32_t width = 0;
  int32_t advance = 0;
  EXPECT_EQ(
      GlyphRenderWithMetrics(u"\uE123\uE124", bitmap.data(), code.data(), &width, &advance, 24), 1);
  EXPECT_TRUE(bitmap.GuardsIntact());
  EXPECT_TRUE(code.GuardsIntact());
  EXPECT_LE(width, 128);
}

}  // namespace
}  // namespace glyphtest
