#pragma once

#include <cstdint>

namespace tolva::platform {

// The calling thread's id as the system numbers threads (GetCurrentThreadId
// on Windows, the kernel thread id on Linux).
uint32_t CurrentThreadId();

}  // namespace tolva::platform
