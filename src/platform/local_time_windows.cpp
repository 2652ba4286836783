/*
 * Uses localtime_s, which takes the result first and returns 0 on success.
 */
#include "platform/local_time.h"

namespace tolva::platform {

bool LocalTime(std::time_t time, std::tm& local) { return localtime_s(&local, &time) == 0; }

}  // namespace tolva::platform
