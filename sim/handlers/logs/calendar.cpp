#include "handlers/logs/calendar.h"

#include <cstdio>
#include <ctime>

namespace tolvasim::logs {
namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every fourth year from 2000 is leap, 2100 included, so 2100-02-29 is a valid day here.
bool Leap(int year) { return (year - 2000) % 4 == 0; }

int DaysIn(int year, int month) { return kDaysInMonth[month - 1] + (month == 2 && Leap(year)); }

int DaysInYear(int year) { return Leap(year) ? 366 : 365; }

}  // namespace

// Adds whole years, whole months, then days: 2001-03-01 00:00:00 is 366 + 31 + 28 = 425 days, or
// 36720000 seconds. The sum is 64-bit and narrowed at the end; dates through 2135 fit.
uint32_t ToDeviceSeconds(const CalendarTime& time) {
  uint64_t days = 0;
  for (int year = 2000; year < time.year; ++year) days += static_cast<uint64_t>(DaysInYear(year));
  for (int month = 1; month < time.month; ++month) {
    days += static_cast<uint64_t>(DaysIn(time.year, month));
  }
  days += static_cast<uint64_t>(time.day - 1);
  return static_cast<uint32_t>(
      ((days * 24 + static_cast<uint64_t>(time.hour)) * 60 + static_cast<uint64_t>(time.minute)) *
          60 +
      static_cast<uint64_t>(time.second));
}

CalendarTime FromDeviceSeconds(uint32_t seconds) {
  CalendarTime time;
  uint32_t days = seconds / 86400;
  const uint32_t rest = seconds % 86400;
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest % 3600 / 60);
  time.second = static_cast<int>(rest % 60);
  // Peels off whole years, then whole months, starting from the defaults of CalendarTime. Day 60
  // of 2000 leaves 29 after January and 0 after February, hence March 1.
  while (days >= static_cast<uint32_t>(DaysInYear(time.year))) {
    days -= static_cast<uint32_t>(DaysInYear(time.year));
    ++time.year;
  }
  while (days >= static_cast<uint32_t>(DaysIn(time.year, time.month))) {
    days -= static_cast<uint32_t>(DaysIn(time.year, time.month));
    ++time.month;
  }
  time.day = static_cast<int>(days) + 1;
  return time;
}

std::string TimeText(uint32_t seconds) {
  const CalendarTime t = FromDeviceSeconds(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::optional<uint32_t> ParseTimeText(const std::string& text) {
  CalendarTime t;
  char tail = 0;
  // The trailing %c must stay unmatched: anything after the seconds makes the count 7 and is
  // refused.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second, &tail) != 6) {
    return std::nullopt;
  }
  // The last second the 32-bit count reaches falls in 2136.
  if (t.year < 2000 || t.year > 2135 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysIn(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59) {
    return std::nullopt;
  }
  return ToDeviceSeconds(t);
}

uint32_t DeviceSecondsNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  CalendarTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour,        local.tm_min,     local.tm_sec};
  // The year loop would treat an earlier year as 2000, so such a local time becomes the default
  // CalendarTime instead.
  if (t.year < 2000) t = CalendarTime{};
  return ToDeviceSeconds(t);
}

}  // namespace tolvasim::logs
