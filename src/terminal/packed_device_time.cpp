#include "terminal/packed_device_time.h"

#include <array>

namespace tolva {
namespace {

constexpr std::array<uint32_t, 12> kMonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kDaysPerCycle = 4 * 365 + 1;

// The day of the year (0-based) each month starts on, and the year's length
// last: [0] for a common year, [1] for a leap year.
constexpr std::array<std::array<uint32_t, 13>, 2> kMonthStarts{{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
}};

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
  // Closed form: every get decodes a time, so no loop over the years. The
  // terminals' calendar repeats every four years (1461 days), each cycle
  // starting with its leap year.
  DeviceDateTime t;
  const uint32_t in_day = seconds % kSecondsPerDay;
  t.Hour = in_day / 3600;
  t.Minute = in_day % 3600 / 60;
  t.Second = seconds % 60;
  const uint32_t days = seconds / kSecondsPerDay;  // 0 = 2000-01-01
  const uint32_t in_cycle = days % kDaysPerCycle;
  uint32_t year_in_cycle = 0;
  uint32_t day_in_year = in_cycle;
  if (in_cycle >= 366) {
    year_in_cycle = 1 + (in_cycle - 366) / 365;
    day_in_year = (in_cycle - 366) % 365;
  }
  t.YearIndex = days / kDaysPerCycle * 4 + year_in_cycle;
  const auto& starts = kMonthStarts[year_in_cycle == 0 ? 1 : 0];
  // Months are 28 to 31 days long, so day / 32 is the month or the one
  // before it.
  uint32_t month = day_in_year / 32;
  if (day_in_year >= starts[month + 1]) ++month;
  t.Month = month + 1;
  t.Day = day_in_year - starts[month] + 1;
  return t;
}

}  // namespace tolva
