// _StopEventCapture: the stop steps under SetupBusy. A stop that finds it
// taken (a start, another stop or a relay preparation under way) waits for
// that to end, then stops: a host that returns from a stop is never called
// back again.
#include "events/capture_control.h"
#include "frame/export.h"
#include "frame/library_state.h"

using namespace tolva;
using namespace tolva::events;

void _StopEventCapture(void) {
  Firewall([] {
    const SetupBusyClaim claim(SetupBusyClaim::Wait::kUntilFree);
    StopCapture();
  });
}
