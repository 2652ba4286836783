#include "commands/packed_device_time.h"

#include <gtest/gtest.h>

namespace tolva {
namespace {

struct UnpackCase {
  PackedDeviceTime seconds;
  uint32_t year_index, month, day, hour, minute, second, day_of_week;
};

TEST(PackedDeviceTime, WorkedValues) {
  const UnpackCase cases[] = {
      {0, 0, 1, 1, 0, 0, 0, 7},             // 2000-01-01, a Saturday
      {86400u * 59, 0, 2, 29, 0, 0, 0, 3},  // 2000 is a leap year
      {86400u * 60, 0, 3, 1, 0, 0, 0, 4},
      {86400u * 366, 1, 1, 1, 0, 0, 0, 2},  // 2001-01-01, a Monday
      {86400u * 366 - 1, 0, 12, 31, 23, 59, 59, 1},
      {0xFFFFFFFFu, 136, 2, 6, 6, 28, 15, 3},  // a day behind the civil calendar after 2100
  };
  for (const UnpackCase& c : cases) {
    const DeviceDateTime t = UnpackTime(c.seconds);
    EXPECT_EQ(t.YearIndex, c.year_index) << c.seconds;
    EXPECT_EQ(t.Month, c.month) << c.seconds;
    EXPECT_EQ(t.Day, c.day) << c.seconds;
    EXPECT_EQ(t.Hour, c.hour) << c.seconds;
    EXPECT_EQ(t.Minute, c.minute) << c.seconds;
    EXPECT_EQ(t.Second, c.second) << c.seconds;
    if (c.day_of_week != 0) {
      EXPECT_EQ(DayOfWeek(t.YearIndex, t.Month, t.Day), c.day_of_week);
    }
    EXPECT_EQ(PackTime(t), c.seconds);
  }
}

TEST(PackedDeviceTime, TheYear2100IsALeapYearToTerminals) {
  // 2100-02-29 exists on a terminal and is followed by 2100-03-01.
  EXPECT_EQ(MonthLength(100, 2), 29u);
  const PackedDeviceTime leap_day = PackTime(100, 2, 29, 12, 0, 0);
  const DeviceDateTime t = UnpackTime(leap_day + 86400);
  EXPECT_EQ(t.YearIndex, 100u);
  EXPECT_EQ(t.Month, 3u);
  EXPECT_EQ(t.Day, 1u);
}

TEST(PackedDeviceTime, DayNumberFormula) {
  EXPECT_EQ(DayNumber(0, 1, 1), 1u);
  EXPECT_EQ(DayNumber(0, 3, 1), 61u);
  EXPECT_EQ(DayNumber(1, 1, 1), 367u);
  EXPECT_EQ(DayNumber(4, 1, 1), 365u * 4 + 1 + 1);
  EXPECT_EQ(DayNumber(24, 2, 29), 8826u);  // 2024-02-29
}

}  // namespace
}  // namespace tolva
