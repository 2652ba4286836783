// PackedDeviceTime: how terminals keep a date and time, as one unsigned
// 32-bit count of seconds since 2000-01-01 00:00:00 in the terminal's local
// time (no zone, no daylight saving). It travels little-endian.
//
// The calendar is the terminals' own: a year is a leap year when its index
// (year - 2000) is divisible by 4, with no century exception, so 2100-03-01
// and later dates unpack as if 2100 were a leap year.
#pragma once

#include <cstdint>

namespace tolva {

using PackedDeviceTime = uint32_t;

struct DeviceDateTime {
  uint32_t YearIndex = 0;  // year - 2000
  uint32_t Month = 1;      // 1..12
  uint32_t Day = 1;        // 1..31
  uint32_t Hour = 0;
  uint32_t Minute = 0;
  uint32_t Second = 0;
};

bool IsLeapYearIndex(uint32_t year_index);
// Days in month 1..12 of the year; 0 for another month.
uint32_t MonthLength(uint32_t year_index, uint32_t month);

// 1-based day number: 2000-01-01 is day 1.
uint32_t DayNumber(uint32_t year_index, uint32_t month, uint32_t day);

// 1 = Sunday .. 7 = Saturday (2000-01-01 was a Saturday).
uint32_t DayOfWeek(uint32_t year_index, uint32_t month, uint32_t day);

PackedDeviceTime PackTime(uint32_t year_index, uint32_t month, uint32_t day, uint32_t hour,
                          uint32_t minute, uint32_t second);
inline PackedDeviceTime PackTime(const DeviceDateTime& t) {
  return PackTime(t.YearIndex, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

DeviceDateTime UnpackTime(PackedDeviceTime seconds);

}  // namespace tolva
