// UTF-16 and UTF-8 against byte sequences written out by hand.
#include <gtest/gtest.h>
#include <tolva_common/utf.h>

#include <string>
#include <string_view>

namespace tolva::common {
namespace {

using namespace std::string_view_literals;

struct Pair {
  std::u16string_view utf16;
  std::string_view utf8;
};

// Each length of UTF-8 sequence at both of its ends, and a NUL inside.
const Pair kWellFormed[] = {
    {u"", ""},
    {u"a\0b"sv, "a\0b"sv},
    {u"\x007F", "\x7F"},
    {u"\x0080", "\xC2\x80"},
    {u"\x07FF", "\xDF\xBF"},
    {u"\x0800", "\xE0\xA0\x80"},
    {u"\xFFFF", "\xEF\xBF\xBF"},
    {u"\xD800\xDC00", "\xF0\x90\x80\x80"},
    {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
    {u"Zo\x00EB \x4E2D\xD83D\xDE00", "Zo\xC3\xAB \xE4\xB8\xAD\xF0\x9F\x98\x80"},
};

TEST(Utf, WellFormedTextRoundTrips) {
  for (const Pair& pair : kWellFormed) {
    EXPECT_EQ(Utf8FromUtf16(pair.utf16), pair.utf8);
    EXPECT_EQ(Utf16FromUtf8(pair.utf8), pair.utf16);
  }
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
  const Pair cases[] = {
      {u"a\xD800", "a\xEF\xBF\xBD"},
      {u"\xDC00z", "\xEF\xBF\xBDz"},
      {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the wrong way round: two halves
      {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const Pair& c : cases) EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
}

TEST(Utf, EachByteOfMalformedUtf8BecomesOneReplacementCharacter) {
  const Pair cases[] = {
      {u"\xFFFD(", "\xC3("},
      {u"\xFFFD\xFFFD", "\xFF\xFE"},
      {u"a\xFFFD\xFFFD", "a\xE4\xB8"},                              // cut short at the end
      {u"\xFFFD\xFFFD\xFFFD", "\xED\xA0\x80"},                      // an encoded surrogate
      {u"\xFFFD\xFFFD\xFFFD\xFFFD", "\xF4\x90\x80\x80"},            // U+110000
      {u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD", "\xF8\x88\x80\x80\x80"},  // no lead byte of UTF-8
      {u"\xFFFDz", "\x80z"},
  };
  for (const Pair& c : cases) EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf, OverlongFormsGiveTheirCodePoint) {
  EXPECT_EQ(Utf16FromUtf8("\xC0\x80"), u"\0"sv);
  EXPECT_EQ(Utf16FromUtf8("\xE0\x81\x81"), u"A");
}

TEST(Utf, CodePointsAndTheirUnits) {
  EXPECT_EQ(CodePoints(u"a\xD83D\xDE00\xDC00"), U"a\U0001F600\uFFFD");
  EXPECT_EQ(Utf16FromCodePoint(U'\U0001F600'), u"\xD83D\xDE00");
  EXPECT_EQ(Utf16FromCodePoint(U'\uFFFF'), u"\xFFFF");
  EXPECT_EQ(Utf16FromCodePoint(U'A'), u"A");
}

}  // namespace
}  // namespace tolva::common
