// The terminal clock end to end: set from fields and from the host clock,
// read back while it runs.
#include <cstdlib>
#include <ctime>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

class AdminClock : public AdminE2e {};

struct ClockFields {
  int32_t year, month, day, hour, minute, second, day_of_week;
};

ClockFields Read(int32_t machine) {
  ClockFields c{};
  EXPECT_EQ(_GetDeviceTime(machine, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second,
                           &c.day_of_week),
            1);
  return c;
}

TEST_F(AdminClock, SetFromFieldsAndReadBack) {
  Connect(3, 0x312);
  ASSERT_EQ(_SetDeviceTime1(kMachine, 2024, 2, 29, 23, 59, 58), 1);
  const ClockFields c = Read(kMachine);
  EXPECT_EQ(c.year, 2024);
  EXPECT_EQ(c.month, 2);
  // The clock runs: within the test's few seconds it may have passed midnight.
  if (c.day == 29) {
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.day_of_week, 5);  // a Thursday
  } else {
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.month, 3);
  }
  EXPECT_EQ(_SetDeviceTime1(kMachine, 2023, 2, 29, 0, 0, 0), 0);
  EXPECT_EQ(Error(), 4);
}

TEST_F(AdminClock, TheCenturyIsDropped) {
  Connect(11, 0x10);
  ASSERT_EQ(_SetDeviceTime1(kMachine, 1999, 12, 31, 12, 0, 0), 1);
  const ClockFields c = Read(kMachine);
  EXPECT_EQ(c.year, 2099);
  EXPECT_EQ(c.month, 12);
  EXPECT_EQ(c.day, 31);
}

TEST_F(AdminClock, SetFromTheHostClock) {
  Connect(0);
  ASSERT_EQ(_SetDeviceTime(kMachine), 1);
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  const ClockFields c = Read(kMachine);
  EXPECT_EQ(c.year, 2000 + (local.tm_year + 1900) % 100);
  const int host_minutes = local.tm_hour * 60 + local.tm_min;
  const int minutes = c.hour * 60 + c.minute;
  EXPECT_LE(std::abs(minutes - host_minutes) % (24 * 60 - 1), 1);
}

}  // namespace
}  // namespace e2e
