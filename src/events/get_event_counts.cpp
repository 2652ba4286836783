// TolvaGetEventCounts: what the running or last capture counted. It takes
// SetupBusy, so the capture cannot end under it.
#include "events/capture_control.h"
#include "frame/export.h"
#include "frame/library_state.h"

using namespace tolva;
using namespace tolva::events;

int32_t TolvaGetEventCounts(TolvaEventCounts* counts) {
  return Firewall(0, [&] {
    if (counts == nullptr) return 0;
    const SetupBusyClaim claim;
    if (!claim.Claimed()) return 0;
    *counts = CurrentCounts();
    return 1;
  });
}
