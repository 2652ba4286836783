// _PowerOnAllDevice: the transport's wake-up broadcast, asked for through a
// connected machine.
#include "connection/tvlink_adapter.h"
#include "frame/machine_call.h"

using namespace tolva;
using namespace tolva::transport;

int32_t _PowerOnAllDevice(int32_t machine) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    // A broadcast to every terminal: no machine is selected for it.
    TransportPowerOnAll();
    context.LastError = 0;
    return 1;
  });
}
