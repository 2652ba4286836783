/*
 * Exports that close machine links and broadcast a power-on. Disconnecting clears the context's
 * link and error state, selects the transport's target, closes it, and only then releases the
 * registry entry.
 */
#include "export.h"
#include "frame/machine_registry.h"
#include "transport_api.h"

using namespace tolva;
using namespace tolva::transport;

void _Disconnect(int32_t machine) {
  Firewall([&] {
    const ContextPtr context = Registry().Lookup(machine);
    if (!context) return;
    context->LinkNumber = 0;
    context->LastError = 0;
    // TransportClose takes no machine argument, so the selection has to come first.
    TransportSelectMachine(machine);
    TransportClose();
    Registry().Release(machine);
  });
}

void _DisconnectAll(void) {
  Firewall([] {
    Registry().ReleaseAll([](MachineContext& context) {
      // Copied before the field is zeroed, because the selection below still needs it.
      const int32_t link = context.LinkNumber;
      context.LinkNumber = 0;
      context.LastError = 0;
      TransportSelectMachine(link);
      TransportClose();
    });
  });
}

int32_t _PowerOnAllDevice(int32_t machine) {
  return Firewall(0, [&] {
    const ContextPtr context = Registry().Lookup(machine);
    // An unknown machine returns 0 and nothing is broadcast.
    if (!context) return 0;
    // A broadcast to every terminal: no machine is selected for it.
    TransportPowerOnAll();
    context->LastError = 0;
    return 1;
  });
}

int32_t _SetTranseiveCallback(intptr_t value1, intptr_t value2, intptr_t value3, intptr_t value4) {
  return Firewall(0, [&] { return TransportSetCallback(value1, value2, value3, value4); });
}
