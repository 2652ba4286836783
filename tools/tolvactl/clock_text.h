// The date and time `time set` takes: ISO 8601 in one word
// (2026-01-01T10:00:00, or 2026-01-01T10:00), or the date and the time as
// two words (2026-01-01 10:00:00, or 10:00), as the terminal's clock holds
// them: local time, the years 2000..2099.
#pragma once

#include <string>

namespace tolvactl {

struct ClockTime {
  int year, month, day, hour, minute, second;
};

// `date` and `time` as given (`time` empty when `date` holds both); a
// UsageError says what is wrong with them.
ClockTime ParseClockText(const std::string& date, const std::string& time);

}  // namespace tolvactl
