#include <gtest/gtest.h>
#include <tolvasim/identity.h>

namespace tolvasim {
namespace {

struct IdentityCase {
  int family;
  uint32_t version;
  uint32_t code;
};

// Codes written out by hand from the family rows: the fixed low bits and
// the version above them.
const IdentityCase kCases[] = {
    {2, 0x0000, 0x00000100}, {2, 0xBEEF, 0xBEEF0100},  {3, 0x0312, 0x03122960},
    {4, 0x0001, 0x00012962}, {5, 0, 0x00002910},       {6, 0, 0x00002912},
    {7, 0x00, 0x00012910},   {7, 0xFF, 0xFF012910},    {8, 0x0207, 0x02073600},
    {9, 0x0010, 0x00101005}, {10, 0x0001, 0x0001A300}, {11, 0xFFFF, 0xFFFFA500},
};

TEST(Identity, EachFamilyAnswersItsCodeAndReadsBack) {
  for (const IdentityCase& row : kCases) {
    SCOPED_TRACE(::testing::Message() << "family " << row.family << " version " << row.version);
    const auto identity = IdentityOf(row.family, row.version, nullptr);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->code, row.code);
    const Identity read = IdentityFromCode(row.code);
    EXPECT_EQ(read.family, row.family);
    EXPECT_EQ(read.version, row.version);
  }
}

TEST(Identity, FamiliesZeroAndOneAnswerACodeNoFamilyClaims) {
  for (int family : {0, 1}) {
    const auto identity = IdentityOf(family, 0, nullptr);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->family, family);
    EXPECT_EQ(IdentityFromCode(identity->code).family, 0);
  }
}

TEST(Identity, CodesThatLookAlike) {
  // Family 7's 24-bit code is not family 5's exact code, and a family-5 code
  // with high bits set names nothing.
  EXPECT_EQ(IdentityFromCode(0x00012910).family, 7);
  EXPECT_EQ(IdentityFromCode(0x00002910).family, 5);
  EXPECT_EQ(IdentityFromCode(0x00102910).family, 0);
  EXPECT_EQ(IdentityFromCode(0x00012912).family, 0);
  EXPECT_EQ(IdentityFromCode(0).family, 0);
}

TEST(Identity, VersionsAFamilyCannotCarryAreRefused) {
  const struct {
    int family;
    uint32_t version;
  } refused[] = {{-1, 0}, {12, 0}, {0, 1}, {1, 1}, {5, 1}, {6, 2}, {7, 0x100}, {3, 0x10000}};
  for (const auto& row : refused) {
    std::string error;
    EXPECT_FALSE(IdentityOf(row.family, row.version, &error))
        << "family " << row.family << " version " << row.version;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tolvasim
