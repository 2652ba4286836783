// TolvaGetEventCounts: what the running or last capture counted. It never
// takes SetupBusy, so reading the counts cannot make a start or a stop give
// up; the counts' own lock keeps the capture from ending under it.
#include "events/capture_control.h"
#include "frame/export.h"
#include "frame/library_state.h"

using namespace tolva;
using namespace tolva::events;

int32_t TolvaGetEventCounts(TolvaEventCounts* counts) {
  return Firewall(0, [&] {
    if (counts == nullptr) return 0;
    *counts = CurrentCounts();
    return 1;
  });
}
