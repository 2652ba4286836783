// The terminal's clock as log records carry it: seconds since 2000-01-01
// 00:00:00 in the terminal's local time, on a calendar whose leap years are
// the years divisible by 4 (2100 included).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvasim::logs {

struct CalendarTime {
  int year = 2000;  // 2000..2135
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarTime&) const = default;
};

uint32_t ToDeviceSeconds(const CalendarTime& time);
CalendarTime FromDeviceSeconds(uint32_t seconds);

// "2024-02-29 13:45:30"; Parse gives nothing for other text or a date the
// calendar does not have.
std::string TimeText(uint32_t seconds);
std::optional<uint32_t> ParseTimeText(const std::string& text);

// The host's local time now, on the terminal's calendar.
uint32_t DeviceSecondsNow();

}  // namespace tolvasim::logs
