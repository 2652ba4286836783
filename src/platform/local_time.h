// The host's local wall-clock time, broken down as the C library does it.
#pragma once

#include <ctime>

namespace tolva::platform {

// False when the system cannot break the time down (a time beyond its
// calendar, say); local is then unspecified.
bool LocalTime(std::time_t time, std::tm& local);

}  // namespace tolva::platform
