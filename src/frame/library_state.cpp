#include "frame/library_state.h"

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

SetupBusyClaim::SetupBusyClaim() {
  platform::CriticalSectionGuard guard(setup_lock);
  claimed_ = !setup_busy;
  if (claimed_) setup_busy = true;
}

SetupBusyClaim::~SetupBusyClaim() {
  if (!claimed_) return;
  platform::CriticalSectionGuard guard(setup_lock);
  setup_busy = false;
}

}  // namespace tolva
