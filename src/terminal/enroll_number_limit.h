// The highest enroll number and backup number a terminal takes.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva {

inline constexpr uint32_t kBackupNumberMax = 17;

// 99999999 for the families with long enroll numbers, 65535 for the rest.
uint32_t EnrollNumberLimit(const MachineContext& context);

}  // namespace tolva
