// The plain-ASCII scans the tagged-text helpers take their fast path by:
// where a NUL or a unit outside ASCII is found, at each place within and
// across the 8- and 16-unit blocks the scans step by.
#include "xml/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva::xml {
namespace {

// Texts of `length` 'a's with one unit set at `at`.
std::u16string Units(size_t length, size_t at, char16_t unit) {
  std::u16string text(length, u'a');
  if (at < length) text[at] = unit;
  return text;
}

TEST(AsciiTextTest, ScansStopAtTheFirstNulOrNonAsciiUnitWhereverItIs) {
  for (const size_t length : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 33u, 100u}) {
    for (size_t at = 0; at <= length; ++at) {
      SCOPED_TRACE("length " + std::to_string(length) + ", at " + std::to_string(at));
      const AsciiScan plain = ScanAscii(Units(length, length, u'x'));
      EXPECT_EQ(plain.length, length);
      EXPECT_TRUE(plain.ascii);
      if (at == length) continue;
      const AsciiScan nul = ScanAscii(Units(length, at, u'\0'));
      EXPECT_EQ(nul.length, at);
      EXPECT_TRUE(nul.ascii);
      for (const char16_t unit : {u'\u0080', u'\u00ff', u'\u0100', u'\uff7f', u'\uffff'}) {
        const AsciiScan wide = ScanAscii(Units(length, at, unit));
        EXPECT_EQ(wide.length, length);
        EXPECT_FALSE(wide.ascii);
      }
      EXPECT_TRUE(ScanAscii(Units(length, at, u'\u007f')).ascii);

      std::string bytes(length, 'a');
      bytes[at] = '\0';
      EXPECT_EQ(ScanAscii(bytes).length, at);
      bytes[at] = static_cast<char>(0x80);
      EXPECT_FALSE(ScanAscii(bytes).ascii);
      bytes[at] = 0x7f;
      EXPECT_TRUE(ScanAscii(bytes).ascii);
    }
  }
}

TEST(AsciiTextTest, NarrowingEndsAtTheNulAndRefusesWhatIsNotAscii) {
  for (const size_t length : {0u, 5u, 16u, 31u, 32u, 47u}) {
    std::u16string text;
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
      text += static_cast<char16_t>(0x20 + i % 0x5f);
      bytes += static_cast<char>(0x20 + i % 0x5f);
    }
    EXPECT_EQ(NarrowAscii(text), bytes) << length;
    std::u16string widened(bytes.size(), u'?');
    WidenAscii(bytes, widened.data());
    EXPECT_EQ(widened, text) << length;
    for (size_t at = 0; at < length; ++at) {
      std::u16string cut = text;
      cut[at] = u'\0';
      EXPECT_EQ(NarrowAscii(cut), bytes.substr(0, at)) << length << " " << at;
      std::u16string wide = text;
      wide[at] = u'\u00e9';
      EXPECT_EQ(NarrowAscii(wide), std::nullopt) << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace tolva::xml
