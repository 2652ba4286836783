// _GetDoorStatus and _SetDoorStatus: the state of the door the terminal
// controls. The terminals define what each state means.
#include "connection/exchange.h"
#include "frame/machine_call.h"

using namespace tolva;

int32_t _GetDoorStatus(int32_t machine, int32_t* state) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (state == nullptr) return InvalidRequest(context);
    Exchange exchange(context, machine);
    uint32_t value = 0;
    if (!exchange.Send(CommandCode::ReadDoorState, 0, 0)) return 0;
    if (!exchange.Accepted(&value)) return 0;
    // 0 is no door state: a terminal answering it has not told us one.
    if (value == 0) return 0;
    *state = static_cast<int32_t>(value);
    return exchange.Succeed();
  });
}

int32_t _SetDoorStatus(int32_t machine, int32_t state) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::SetDoorState, static_cast<uint16_t>(state), 0)) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}
