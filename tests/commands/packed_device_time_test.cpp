#include "terminal/packed_device_time.h"

#include <gtest/gtest.h>

#include <cstdint>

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

// An independent calendar for the round trips: Gregorian days from civil
// dates (the well-known era algorithm), adjusted for the one difference the
// 32-bit range holds: terminals count a 2100-02-29, the civil calendar does
// not.
struct CivilDate {
  int64_t year;
  uint32_t month, day;
};

int64_t DaysFromCivil(int64_t y, uint32_t m, uint32_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const auto d = static_cast<uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  const auto m = static_cast<uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// The terminal date of day `days` after 2000-01-01.
CivilDate TerminalDate(int64_t days) {
  const int64_t epoch = DaysFromCivil(2000, 1, 1);
  const int64_t leap_day_2100 = DaysFromCivil(2100, 3, 1) - epoch;  // the civil 03-01
  if (days < leap_day_2100) return CivilFromDays(epoch + days);
  if (days == leap_day_2100) return {2100, 2, 29};
  return CivilFromDays(epoch + days - 1);
}

void ExpectRoundTrip(uint32_t seconds) {
  const DeviceDateTime t = UnpackTime(seconds);
  const int64_t days = seconds / 86400;
  const CivilDate date = TerminalDate(days);
  ASSERT_EQ(t.YearIndex + 2000, date.year) << seconds;
  ASSERT_EQ(t.Month, date.month) << seconds;
  ASSERT_EQ(t.Day, date.day) << seconds;
  ASSERT_EQ(t.Hour, seconds % 86400 / 3600) << seconds;
  ASSERT_EQ(t.Minute, seconds % 3600 / 60) << seconds;
  ASSERT_EQ(t.Second, seconds % 60) << seconds;
  // Days of the week run on without a break: day 0 was a Saturday (7).
  ASSERT_EQ(DayOfWeek(t.YearIndex, t.Month, t.Day), (days + 6) % 7 + 1) << seconds;
  ASSERT_EQ(PackTime(t), seconds) << seconds;
}

TEST(PackedDeviceTime, RoundTripsAcrossTheWholeRange) {
  // The first and last second of every day, and a walk with an odd stride
  // that lands on every hour, minute and second of the day in turn.
  for (uint64_t day = 0; day * 86400 <= UINT32_MAX; ++day) {
    ExpectRoundTrip(static_cast<uint32_t>(day * 86400));
    const uint64_t last = day * 86400 + 86399;
    ExpectRoundTrip(static_cast<uint32_t>(last > UINT32_MAX ? UINT32_MAX : last));
  }
  for (uint64_t s = 0; s <= UINT32_MAX; s += 65537) ExpectRoundTrip(static_cast<uint32_t>(s));
}

// The plain way to unpack: subtract whole years, then whole months. The
// closed form must agree with it everywhere.
DeviceDateTime UnpackByWalking(uint32_t seconds) {
  DeviceDateTime t;
  t.Hour = seconds % 86400 / 3600;
  t.Minute = seconds % 3600 / 60;
  t.Second = seconds % 60;
  uint32_t n = seconds / 86400 + 1;
  uint32_t y = 0;
  while (n > (IsLeapYearIndex(y) ? 366u : 365u)) n -= IsLeapYearIndex(y++) ? 366 : 365;
  uint32_t m = 1;
  while (n > MonthLength(y, m)) n -= MonthLength(y, m++);
  t.YearIndex = y;
  t.Month = m;
  t.Day = n;
  return t;
}

TEST(PackedDeviceTime, ClosedFormAgreesWithTheYearByYearWalk) {
  // A stride that is not a divisor of a day visits every time of day, with
  // both ends of the range and each day's first second besides.
  auto expect_same = [](uint32_t s) {
    const DeviceDateTime fast = UnpackTime(s);
    const DeviceDateTime walked = UnpackByWalking(s);
    ASSERT_EQ(fast.YearIndex, walked.YearIndex) << s;
    ASSERT_EQ(fast.Month, walked.Month) << s;
    ASSERT_EQ(fast.Day, walked.Day) << s;
    ASSERT_EQ(fast.Hour, walked.Hour) << s;
    ASSERT_EQ(fast.Minute, walked.Minute) << s;
    ASSERT_EQ(fast.Second, walked.Second) << s;
  };
  for (uint64_t s = 0; s <= UINT32_MAX; s += 9973) expect_same(static_cast<uint32_t>(s));
  for (uint64_t s = 0; s <= UINT32_MAX; s += 86400) expect_same(static_cast<uint32_t>(s));
  expect_same(UINT32_MAX);
}

TEST(PackedDeviceTime, TheIndependentCalendarAgreesOnKnownDays) {
  const CivilDate d = TerminalDate(59);
  EXPECT_EQ(d.month, 2u);
  EXPECT_EQ(d.day, 29u);
  EXPECT_EQ(TerminalDate(DaysFromCivil(2100, 3, 1) - DaysFromCivil(2000, 1, 1) + 1).day, 1u);
}

}  // namespace
}  // namespace tolva
