// _GetSerialNumber, _GetProductCode and _GetBackupNumber: what identifies one
// terminal.
#include <tolva_common/codepage.h>

#include <cstring>

#include "connection/exchange.h"
#include "frame/machine_call.h"
#include "platform/bstr.h"

using namespace tolva;

namespace {

constexpr uint32_t kIdentityTextSize = 32;

int32_t ReadIdentityText(int32_t machine, CommandCode code, BSTR* text) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (text == nullptr) return InvalidRequest(context);
    Exchange exchange(context, machine);
    if (!exchange.Send(code, 0, 0)) return 0;
    if (!exchange.Accepted()) return 0;
    char bytes[kIdentityTextSize];
    if (!exchange.ReceiveData(bytes, sizeof bytes)) return 0;
    // Up to the first zero byte; all 32 bytes when the terminal sends none.
    const size_t length = strnlen(bytes, sizeof bytes);
    const BSTR value = platform::BstrAllocate(
        common::MultiByteToWide({bytes, length}, common::CodePage::ThreadAnsi));
    if (value == nullptr) return 0;  // out of memory: not done
    // The caller's earlier string is not ours to free: it may be garbage.
    *text = value;
    return exchange.Succeed();
  });
}

}  // namespace

int32_t _GetSerialNumber(int32_t machine, BSTR* serial_number) {
  return ReadIdentityText(machine, CommandCode::ReadSerialNumber, serial_number);
}

int32_t _GetProductCode(int32_t machine, BSTR* product_code) {
  return ReadIdentityText(machine, CommandCode::ReadProductCode, product_code);
}

int32_t _GetBackupNumber(int32_t machine) {
  constexpr int32_t kFailed = -1;
  return MachineCall(machine, kFailed, [&](MachineContext& context) {
    Exchange exchange(context, machine);
    uint32_t number = 0;
    if (!exchange.Send(CommandCode::ReadBackupNumber, 0, 0)) return kFailed;
    if (!exchange.Accepted(&number)) return kFailed;
    return exchange.Succeed(static_cast<int32_t>(number));
  });
}
