/*
 * Uses localtime_r, which fills the caller's struct instead of a shared one.
 */
#include "platform/local_time.h"

namespace tolva::platform {

bool LocalTime(std::time_t time, std::tm& local) { return localtime_r(&time, &local) != nullptr; }

}  // namespace tolva::platform
