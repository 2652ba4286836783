#include "frame/library_state.h"

#include <chrono>
#include <thread>

namespace tolva {
namespace {

// Constructed in this order when the library loads and destroyed in reverse
// when it unloads. Unloading frees what is still registered without closing
// any link: the host disconnects first.
platform::CriticalSection setup_lock;   // SetupLock
bool setup_busy = false;                // SetupBusy, guarded by SetupLock
MachineRegistry registry;               // holds RegistryLock
std::atomic<bool> dot_net_mode{false};  // DotNetMode

}  // namespace

MachineRegistry& Registry() { return registry; }

bool DotNetMode() { return dot_net_mode.load(std::memory_order_relaxed); }

namespace detail {
void SetDotNetMode() { dot_net_mode.store(true, std::memory_order_relaxed); }
}  // namespace detail

namespace {

bool TryClaimSetup() {
  platform::CriticalSectionGuard guard(setup_lock);
  if (setup_busy) return false;
  setup_busy = true;
  return true;
}

}  // namespace

SetupBusyClaim::SetupBusyClaim(Wait wait) : claimed_(TryClaimSetup()) {
  // The setups it waits for end by themselves within their own time-outs.
  while (!claimed_ && wait == Wait::kUntilFree) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    claimed_ = TryClaimSetup();
  }
}

SetupBusyClaim::~SetupBusyClaim() {
  if (!claimed_) return;
  platform::CriticalSectionGuard guard(setup_lock);
  setup_busy = false;
}

}  // namespace tolva
