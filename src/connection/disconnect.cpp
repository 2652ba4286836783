// _Disconnect and _DisconnectAll: closing links and forgetting machines.
#include "connection/tvlink_adapter.h"
#include "frame/machine_call.h"

using namespace tolva;
using namespace tolva::transport;

void _Disconnect(int32_t machine) {
  MachineCall(machine, [&](MachineContext& context) {
    context.LinkNumber = 0;
    context.LastError = 0;
    // TransportClose takes no machine number, so the select must come before it.
    TransportSelectMachine(machine);
    TransportClose();
    // Comes last because the steps above still use the context.
    Registry().Release(machine);
  });
}

void _DisconnectAll(void) {
  Firewall([] {
    Registry().ReleaseAll([](MachineContext& context) {
      // Copied before the field is cleared, since the select below needs the number.
      const int32_t link = context.LinkNumber;
      context.LinkNumber = 0;
      context.LastError = 0;
      TransportSelectMachine(link);
      TransportClose();
    });
  });
}
