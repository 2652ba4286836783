// _ClearKeeperData, _EmptyEnrollData, _EmptyGeneralLogData and
// _EmptySuperLogData: erasing what a terminal stores. Erasing flash takes the
// terminal a while, so the reply may take up to a minute.
#include "connection/exchange.h"
#include "frame/machine_call.h"

using namespace tolva;

namespace {

struct ClearingCommand {
  CommandCode code;
  int32_t preset;  // what a refusal or an interrupted exchange leaves
};

constexpr ClearingCommand kClearKeeperData{CommandCode::ClearKeeperData, kNotDone};
constexpr ClearingCommand kEmptyEnrollData{CommandCode::EmptyEnrollData, kNotDone};
constexpr ClearingCommand kEmptyGeneralLog{CommandCode::EmptyGeneralLog, kGeneralLogNotErased};
constexpr ClearingCommand kEmptySuperLog{CommandCode::EmptySuperLog, kNotDone};

int32_t Clear(int32_t machine, const ClearingCommand& command) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    Exchange exchange(context, machine, command.preset);
    if (!exchange.Send(command.code, 0, 0)) return 0;
    if (!exchange.Accepted(nullptr, kClearingReplyTimeoutMs)) return 0;
    return exchange.Succeed();
  });
}

}  // namespace

int32_t _ClearKeeperData(int32_t machine) { return Clear(machine, kClearKeeperData); }
int32_t _EmptyEnrollData(int32_t machine) { return Clear(machine, kEmptyEnrollData); }
int32_t _EmptyGeneralLogData(int32_t machine) { return Clear(machine, kEmptyGeneralLog); }
int32_t _EmptySuperLogData(int32_t machine) { return Clear(machine, kEmptySuperLog); }
