// Process-wide state that lives from load to unload.
#pragma once

#include <atomic>

#include "frame/machine_registry.h"
#include "platform/critical_section.h"

namespace tolva {

// Raw-memory array arguments arrive as the address of a pointer to the
// memory once _DotNET has switched this on; it is never switched off.
bool DotNetMode();

// SetupBusy keeps the relay preparation and the event-capture start and stop
// from running at the same time. A caller that finds it taken gives up at
// once instead of waiting, unless it asks to wait (a stop, which must never
// be lost).
class SetupBusyClaim {
 public:
  enum class Wait { kNo, kUntilFree };
  explicit SetupBusyClaim(Wait wait = Wait::kNo);
  ~SetupBusyClaim();
  SetupBusyClaim(const SetupBusyClaim&) = delete;
  SetupBusyClaim& operator=(const SetupBusyClaim&) = delete;
  bool Claimed() const { return claimed_; }

 private:
  bool claimed_;
};

namespace detail {
void SetDotNetMode();
}

}  // namespace tolva
