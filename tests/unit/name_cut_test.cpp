// The rule every name the library sends is cut by.
#include "terminal/name_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva {
namespace {

TEST(CutName, StopsAtTheFieldAtANulAndNeverInsideAPair) {
  const struct {
    const char* what;
    std::u16string name;
    size_t units;
    std::u16string cut;
  } cases[] = {
      {"fits", u"Ana", 12, u"Ana"},
      {"exactly", u"Ana", 3, u"Ana"},
      {"cut", u"Anabela", 3, u"Ana"},
      {"pair kept whole", u"A\xD83D\xDE00", 3, u"A\xD83D\xDE00"},
      {"pair cut in half", u"AB\xD83D\xDE00", 3, u"AB"},
      {"pair after the cut", u"ABC\xD83D\xDE00", 3, u"ABC"},
      {"a lone low half is the name's own", u"\xDE00xyz", 2, u"\xDE00x"},
      {"NUL inside", std::u16string(u"Ab\0cd", 5), 12, u"Ab"},
      {"NUL first", std::u16string(u"\0cd", 3), 12, u""},
      {"NUL beyond the cut", std::u16string(u"Abcd\0e", 6), 2, u"Ab"},
      {"no room", u"Ana", 0, u""},
      {"no room for a pair", u"\xD83D\xDE00", 1, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(CutName(c.name, c.units)), c.cut) << c.what;
  }
}

}  // namespace
}  // namespace tolva
