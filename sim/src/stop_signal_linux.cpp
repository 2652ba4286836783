/*
 * Blocks the stop signals and later collects them with a synchronous wait, so no handler runs.
 */
#include <signal.h>

#include "src/stop_signal.h"

namespace tolvasim {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void CatchStopSignals() {
  const sigset_t set = StopSet();
  // Threads started later inherit this mask. A signal that comes between waits stays pending for
  // the next one.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool WaitForStopSignal(std::chrono::milliseconds limit) {
  const sigset_t set = StopSet();
  if (limit.count() < 0) {
    int received = 0;
    return sigwait(&set, &received) == 0;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  // 1500 ms becomes 1 s and 500,000,000 ns, since tv_nsec must stay below a second.
  const timespec tick{static_cast<time_t>(seconds.count()),
                      static_cast<long>((limit - seconds).count() * 1'000'000)};
  return sigtimedwait(&set, nullptr, &tick) >= 0;
}

}  // namespace tolvasim
