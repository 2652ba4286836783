// The host's local wall-clock time, which _SetDeviceTime copies to a
// terminal and the long-setting dates check their leap day against.
#pragma once

#include <cstdint>
#include <optional>

namespace tolva {

struct HostDateTime {
  int32_t Year = 0;  // full year, e.g. 2024
  int32_t Month = 1;
  int32_t Day = 1;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
};

// Empty when the system cannot say what time it is.
std::optional<HostDateTime> HostLocalTime();

// Tests fix the host's clock with this; null gives the system's clock back.
using HostClockSource = std::optional<HostDateTime> (*)();
void SetHostClockSource(HostClockSource source);

}  // namespace tolva
