/*
 * A console handler sets a flag, which the wait polls every 10 ms.
 */
#include <windows.h>

#include <atomic>
#include <thread>

#include "src/stop_signal.h"

namespace tolvasim {
namespace {

// Nothing clears it, so later waits return true at once.
std::atomic<bool> stop_asked{false};

BOOL WINAPI OnConsoleEvent(DWORD) {
  stop_asked = true;
  // TRUE marks the event as handled, so the default handler does not end the process.
  return TRUE;
}

}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool WaitForStopSignal(std::chrono::milliseconds limit) {
  constexpr auto kTick = std::chrono::milliseconds(10);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!stop_asked) {
    if (limit.count() >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kTick);
  }
  return true;
}

}  // namespace tolvasim
