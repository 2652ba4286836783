// _EnableUser and _ModifyPrivilege: one credential of one user, named by the
// user address (enroll number and backup number in one parameter).
#include "connection/exchange.h"
#include "frame/machine_call.h"
#include "terminal/enroll_number_limit.h"
#include "terminal/user_address.h"

using namespace tolva;

namespace {

constexpr uint32_t kPrivilegeMax = 4;

int32_t UserCommand(int32_t machine, CommandCode code, int32_t enroll_number, int32_t backup_number,
                    int32_t sub_code, uint32_t sub_code_max) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (!InRange(enroll_number, 1, EnrollNumberLimit(context)) ||
        !InRange(backup_number, 0, kBackupNumberMax) || !InRange(sub_code, 0, sub_code_max)) {
      return InvalidRequest(context);
    }
    Exchange exchange(context, machine);
    const uint32_t address =
        UserAddress(static_cast<uint32_t>(enroll_number), static_cast<uint32_t>(backup_number));
    if (!exchange.Send(code, static_cast<uint16_t>(sub_code), address)) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}

}  // namespace

int32_t _EnableUser(int32_t machine, int32_t enroll_number, int32_t /*ignored*/,
                    int32_t backup_number, int32_t enable) {
  // Every flag is passed on (as 16 bits): the terminal gives it its meaning.
  return UserCommand(machine, CommandCode::EnableUser, enroll_number, backup_number, enable,
                     UINT32_MAX);
}

int32_t _ModifyPrivilege(int32_t machine, int32_t enroll_number, int32_t /*ignored*/,
                         int32_t backup_number, int32_t privilege) {
  return UserCommand(machine, CommandCode::ModifyPrivilege, enroll_number, backup_number, privilege,
                     kPrivilegeMax);
}
