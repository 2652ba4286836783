// _StopEventCapture: the stop steps under SetupBusy; a stop that finds it
// taken (a start, another stop or a relay preparation under way) does
// nothing.
#include "events/capture_control.h"
#include "frame/export.h"
#include "frame/library_state.h"

using namespace tolva;
using namespace tolva::events;

void _StopEventCapture(void) {
  Firewall([] {
    const SetupBusyClaim claim;
    if (claim.Claimed()) StopCapture();
  });
}
