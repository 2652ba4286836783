// _EnableDevice, _PowerOffDevice and _GetInternalFwVer: the terminal as a
// whole.
#include "connection/exchange.h"
#include "frame/machine_call.h"

using namespace tolva;

int32_t _EnableDevice(int32_t machine, int32_t enable) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    Exchange exchange(context, machine);
    const CommandCode code = enable != 0 ? CommandCode::EnableDevice : CommandCode::DisableDevice;
    if (!exchange.Send(code, 0, 0)) return 0;
    // Terminals answer these two with an arbitrary result word: any reply
    // that arrives means the terminal took the command.
    uint16_t word = 0;
    uint32_t value = 0;
    if (!exchange.Reply(&word, &value)) return 0;
    return exchange.Succeed();
  });
}

int32_t _PowerOffDevice(int32_t machine) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::PowerOff, 0, 0)) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}

int32_t _GetInternalFwVer(int32_t machine) {
  return MachineCall(machine, 0, [](MachineContext& context) { return context.DeviceVersion; });
}
