/*
 * Asks the system for the calling thread's number on each call.
 */
#include "thread_id.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tolva::platform {

uint32_t CurrentThreadId() {
#ifdef _WIN32
  return GetCurrentThreadId();
#else
  // The raw system call also works with C libraries that lack a gettid wrapper.
  return static_cast<uint32_t>(syscall(SYS_gettid));
#endif
}

}  // namespace tolva::platform
