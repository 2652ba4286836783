#include "terminal/user_address.h"

#include <gtest/gtest.h>

namespace tolva {
namespace {

TEST(UserAddress, EnrollNumberBelowBit28BackupNumberAbove) {
  EXPECT_EQ(UserAddress(1, 0), 0x00000001u);
  EXPECT_EQ(UserAddress(99999999, 0), 99999999u);  // fits below bit 28
  EXPECT_EQ(UserAddress(12345, 9), 0x90003039u);
  EXPECT_EQ(UserAddress(7, 15), 0xF0000007u);
  // Only the backup number's low four bits survive: 17 packs like 1.
  EXPECT_EQ(UserAddress(7, 17), UserAddress(7, 1));
  EXPECT_EQ(UserAddress(7, 17), 0x10000007u);
}

}  // namespace
}  // namespace tolva
