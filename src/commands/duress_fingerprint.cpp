// _ModifyDuressFP: marks one fingerprint as the one a user gives under
// duress, or unmarks it.
#include "connection/exchange.h"
#include "frame/machine_call.h"
#include "terminal/family_match.h"
#include "terminal/user_address.h"

using namespace tolva;

namespace {

constexpr uint32_t kMaxFingerprintBackupNumber = 9;
// Enroll numbers share the user address with the backup number in bits
// 28-31: a larger one would name another user's credential.
constexpr uint32_t kMaxAddressableEnrollNumber = 0x0FFFFFFF;
// Family 1 terminals take their own code for the mark.
constexpr FamilyMatch kOwnDuressCode = FamilyMatch::Of(1);

}  // namespace

int32_t _ModifyDuressFP(int32_t machine, int32_t enroll_number, int32_t backup_number,
                        int32_t duress) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (!InRange(backup_number, 0, kMaxFingerprintBackupNumber) || !InRange(duress, 0, 1) ||
        !InRange(enroll_number, 0, kMaxAddressableEnrollNumber)) {
      return InvalidRequest(context);
    }
    const CommandCode code =
        kOwnDuressCode.Matches(context) ? CommandCode::MarkDuressFamily1 : CommandCode::MarkDuress;
    Exchange exchange(context, machine);
    const uint32_t address =
        UserAddress(static_cast<uint32_t>(enroll_number), static_cast<uint32_t>(backup_number));
    if (!exchange.Send(code, static_cast<uint16_t>(duress), address)) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}
