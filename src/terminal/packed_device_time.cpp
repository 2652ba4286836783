#include "terminal/packed_device_time.h"

#include <array>

namespace tolva {
namespace {

constexpr std::array<uint32_t, 12> kMonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint32_t kSecondsPerDay = 86400;

}  // namespace

bool IsLeapYearIndex(uint32_t year_index) { return year_index % 4 == 0; }

uint32_t MonthLength(uint32_t year_index, uint32_t month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYearIndex(year_index)) return 29;
  return kMonthLengths[month - 1];
}

uint32_t DayNumber(uint32_t year_index, uint32_t month, uint32_t day) {
  const uint32_t y = year_index;
  uint32_t number = y > 0 ? 365 * y + (y - 1) / 4 + 1 : 0;
  for (uint32_t m = 1; m < month && m <= 12; ++m) number += kMonthLengths[m - 1];
  if (IsLeapYearIndex(y) && month >= 3) number += 1;
  return number + day;
}

uint32_t DayOfWeek(uint32_t year_index, uint32_t month, uint32_t day) {
  return (DayNumber(year_index, month, day) + 5) % 7 + 1;
}

PackedDeviceTime PackTime(uint32_t year_index, uint32_t month, uint32_t day, uint32_t hour,
                          uint32_t minute, uint32_t second) {
  // Unsigned arithmetic wraps as the terminals' own does for dates past 2136.
  return (((DayNumber(year_index, month, day) - 1) * 24 + hour) * 60 + minute) * 60 + second;
}

DeviceDateTime UnpackTime(PackedDeviceTime seconds) {
  DeviceDateTime t;
  const uint32_t in_day = seconds % kSecondsPerDay;
  t.Hour = in_day / 3600;
  t.Minute = in_day % 3600 / 60;
  t.Second = seconds % 60;
  uint32_t n = seconds / kSecondsPerDay + 1;
  uint32_t y = 0;
  for (;;) {
    const uint32_t length = IsLeapYearIndex(y) ? 366 : 365;
    if (n <= length) break;
    n -= length;
    ++y;
  }
  uint32_t m = 1;
  for (;;) {
    const uint32_t length = MonthLength(y, m);
    if (length >= n) break;
    n -= length;
    ++m;
  }
  t.YearIndex = y;
  t.Month = m;
  t.Day = n;
  return t;
}

}  // namespace tolva
