// The one matching rule every table by family uses: family, then the
// version test at its edges, and the first matching row winning.
#include "terminal/family_match.h"

#include <gtest/gtest.h>

#include <array>

namespace tolva {
namespace {

// Checks the family matching rule twice over: a table of single matches against their expected
// truth values, then a lookup through ordered rows. A version test counts only when the family
// agrees too, and a match built without one accepts whatever version it is given. The lookup is
// fed either a plain family and version or a machine context, whose DeviceType then serves as the
// family.
struct MatchCase {
  FamilyMatch match;
  int32_t family;
  int32_t version;
  bool matches;
};

TEST(FamilyMatch, FamilyAndEveryVersionTestAtItsEdges) {
  using enum VersionTest;
  const MatchCase cases[] = {
      {FamilyMatch::Any(), 0, 0, true},
      {FamilyMatch::Any(), 12, -7, true},
      {FamilyMatch::Of(3), 3, 0x7FFF, true},
      {FamilyMatch::Of(3), 4, 0, false},
      {FamilyMatch::OfVersion(3, Is, 0x312), 3, 0x312, true},
      {FamilyMatch::OfVersion(3, Is, 0x312), 3, 0x313, false},
      {FamilyMatch::OfVersion(3, Is, 0x312), 2, 0x312, false},
      {FamilyMatch::OfVersion(3, AtLeast, 0x200), 3, 0x200, true},
      {FamilyMatch::OfVersion(3, AtLeast, 0x200), 3, 0x1FF, false},
      {FamilyMatch::OfVersion(7, Below, 0x10), 7, 0x0F, true},
      {FamilyMatch::OfVersion(7, Below, 0x10), 7, 0x10, false},
      {FamilyMatch::OfVersion(3, Above, 0x105), 3, 0x106, true},
      {FamilyMatch::OfVersion(3, Above, 0x105), 3, 0x105, false},
      // Versions compare signed, as DeviceVersion is.
      {FamilyMatch::OfVersion(3, Below, 0), 3, -1, true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(c.match.Matches(c.family, c.version), c.matches)
        << "family " << c.family << " version " << c.version;
  }
}

TEST(FamilyMatch, FirstMatchingRowWins) {
  struct Row {
    FamilyMatch Applies;
    int value;
  };
  constexpr std::array<Row, 3> rows{{
      {FamilyMatch::OfVersion(3, VersionTest::Is, 1), 1},
      {FamilyMatch::Of(3), 2},
      {FamilyMatch::Of(4), 3},
  }};
  // Family 3, version 1 satisfies the first two rows, so getting 1 rather than 2 shows that order
  // decides. Version 2 fails the exact row and falls through to the family-wide one.
  EXPECT_EQ(FirstMatch(rows, 3, 1)->value, 1);
  EXPECT_EQ(FirstMatch(rows, 3, 2)->value, 2);
  // No row names family 5, and the answer is a null pointer, so a caller must test it before
  // reading value.
  EXPECT_EQ(FirstMatch(rows, 5, 1), nullptr);
  auto context = MachineContext::Allocate();
  context->DeviceType = 4;
  EXPECT_EQ(FirstMatch(rows, *context)->value, 3);
}

}  // namespace
}  // namespace tolva
