#pragma once

#include <cstdint>

namespace tolva {

// Every command send and every reply and receive phase waits this long...
inline constexpr int32_t kExchangeTimeoutMs = 5000;
// ...except the final reply of an enroll-data write of the large slots...
inline constexpr int32_t kEnrollWriteReplyTimeoutMs = 20000;
// ...and the reply to the four clearing commands, which erase flash.
inline constexpr int32_t kClearingReplyTimeoutMs = 60000;

}  // namespace tolva
