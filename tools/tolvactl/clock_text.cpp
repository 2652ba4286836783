#include "clock_text.h"

#include <cstdio>

#include "failure.h"

namespace tolvactl {
namespace {

constexpr char kForms[] =
    "time set takes YYYY-MM-DDTHH:MM[:SS] or YYYY-MM-DD HH:MM[:SS] (local time)";

// HH:MM:SS or HH:MM; false for anything else.
bool ParseTimeOfDay(const std::string& text, ClockTime& clock) {
  char end = 0;
  clock.second = 0;
  return std::sscanf(text.c_str(), "%d:%d:%d%c", &clock.hour, &clock.minute, &clock.second, &end) ==
             3 ||
         (text.find(':') == text.rfind(':') &&
          std::sscanf(text.c_str(), "%d:%d%c", &clock.hour, &clock.minute, &end) == 2);
}

}  // namespace

ClockTime ParseClockText(const std::string& date, const std::string& time) {
  std::string day = date, of_day = time;
  if (of_day.empty()) {
    const size_t split = date.find_first_of("T ");
    if (split == std::string::npos) throw UsageError(std::string(kForms) + ", not '" + date + "'");
    day = date.substr(0, split);
    of_day = date.substr(split + 1);
  }
  // The terminal keeps local time and no zone: a zone given would be dropped.
  if (of_day.find_first_of("Zz+-") != std::string::npos) {
    throw UsageError("time set: the terminal's clock keeps local time, without a zone: '" + of_day +
                     "' names one");
  }
  ClockTime clock{};
  char end = 0;
  if (std::sscanf(day.c_str(), "%d-%d-%d%c", &clock.year, &clock.month, &clock.day, &end) != 3 ||
      !ParseTimeOfDay(of_day, clock)) {
    throw UsageError(std::string(kForms) + ", not '" + (time.empty() ? date : date + " " + time) +
                     "'");
  }
  // The terminal keeps the year in two digits counted from 2000: any other
  // year would come back a century off.
  if (clock.year < 2000 || clock.year > 2099) {
    throw UsageError("time set: the terminal's clock holds the years 2000..2099, not " +
                     std::to_string(clock.year));
  }
  static constexpr int kDaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = clock.year % 4 == 0;  // 2000 is one; 2100 lies outside
  if (clock.month < 1 || clock.month > 12 || clock.day < 1 ||
      clock.day > kDaysIn[clock.month - 1] || (clock.month == 2 && clock.day == 29 && !leap)) {
    throw UsageError("time set: " + day + " is no date");
  }
  if (clock.hour < 0 || clock.hour > 23 || clock.minute < 0 || clock.minute > 59 ||
      clock.second < 0 || clock.second > 59) {
    throw UsageError("time set: " + of_day + " is no time of day (00:00:00..23:59:59)");
  }
  return clock;
}

}  // namespace tolvactl
