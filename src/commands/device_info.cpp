// _GetDeviceStatus, _GetDeviceInfo and _SetDeviceInfo: the terminal's status
// values and settings, each one number chosen by its kind.
#include "commands/setting_ranges.h"
#include "connection/exchange.h"
#include "frame/machine_call.h"

using namespace tolva;

namespace {

int32_t ReadValue(int32_t machine, CommandCode code, int32_t kind, uint32_t kind_count,
                  int32_t* value) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (value == nullptr || !InRange(kind, 1, kind_count)) return InvalidRequest(context);
    Exchange exchange(context, machine);
    if (!exchange.Send(code, static_cast<uint16_t>(kind), 0)) return 0;
    // The reply value lands in the caller's variable as soon as it arrives.
    if (!exchange.Accepted(reinterpret_cast<uint32_t*>(value))) return 0;
    return exchange.Succeed();
  });
}

}  // namespace

int32_t _GetDeviceStatus(int32_t machine, int32_t kind, int32_t* value) {
  return ReadValue(machine, CommandCode::ReadStatus, kind, kStatusKindCount, value);
}

int32_t _GetDeviceInfo(int32_t machine, int32_t kind, int32_t* value) {
  return ReadValue(machine, CommandCode::ReadSetting, kind, kSettingKindCount, value);
}

int32_t _SetDeviceInfo(int32_t machine, int32_t kind, int32_t value) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    const auto raw = static_cast<uint32_t>(value);
    if (!SettingValueValid(static_cast<uint32_t>(kind), raw)) return InvalidRequest(context);
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::WriteSetting, static_cast<uint16_t>(kind), raw)) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}
