// _GetDeviceLongInfo and _SetDeviceLongInfo: the seven settings too large for
// one value, each one packed block on the wire.
#include <array>

#include "commands/host_clock.h"
#include "commands/long_settings.h"
#include "connection/exchange.h"
#include "frame/machine_call.h"
#include "terminal/family_match.h"

using namespace tolva;

namespace {

// Pairs the read and write codes so that both directions choose by the same family rule. The first
// matching row wins, so the catch-all row must stay last.
struct LongSettingCodes {
  FamilyMatch Applies;
  CommandCode Read;
  CommandCode Write;
};

// Family 1 terminals take their own codes for the long settings.
constexpr std::array<LongSettingCodes, 2> kLongSettingCodes{{
    {FamilyMatch::Of(1), CommandCode::ReadLongSettingFamily1, CommandCode::WriteLongSettingFamily1},
    {FamilyMatch::Any(), CommandCode::ReadLongSetting, CommandCode::WriteLongSetting},
}};

// Tells whether a write may name 29 February. The host's current year decides, because the dates
// being checked carry no year.
bool HostYearIsLeap() {
  const std::optional<HostDateTime> now = HostLocalTime();
  if (!now) return false;  // without the host's year, February keeps 28 days
  const int32_t y = now->Year;
  // The full Gregorian rule: 2024 and 2000 are leap years, 1900 and 2023 are not.
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

int32_t _GetDeviceLongInfo(int32_t machine, int32_t kind, void* data) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    auto* host = static_cast<int32_t*>(RawMemory(data));
    const auto k = static_cast<uint32_t>(kind);
    // Also serves as the check of kind: 0, a negative number or one past the last kind gives size
    // 0 and is refused.
    const size_t size = LongSettingBlockSize(k);
    if (size == 0 || host == nullptr) return InvalidRequest(context);
    const CommandCode code = FirstMatch(kLongSettingCodes, context)->Read;
    Exchange exchange(context, machine);
    uint8_t block[kMaxLongSettingBlock];
    if (!exchange.Send(code, static_cast<uint16_t>(k), 0)) return 0;
    if (!exchange.Accepted()) return 0;
    // The block goes to a local buffer first, so the caller's array changes only once the block
    // has arrived.
    if (!exchange.ReceiveBlock(block, static_cast<uint32_t>(size))) return 0;
    DecodeLongSetting(k, LongSettingFamilyOf(context), block, host);
    return exchange.Succeed();
  });
}

int32_t _SetDeviceLongInfo(int32_t machine, int32_t kind, void* data) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    const auto* host = static_cast<const int32_t*>(RawMemory(data));
    const auto k = static_cast<uint32_t>(kind);
    const size_t size = LongSettingBlockSize(k);
    if (size == 0 || host == nullptr) return InvalidRequest(context);
    uint8_t block[kMaxLongSettingBlock];
    const LongSettingCalendar calendar{HostYearIsLeap()};
    // Encoding checks the values too, and runs before anything is sent; a partly filled block from
    // a refused call is dropped here.
    if (!EncodeLongSetting(k, LongSettingFamilyOf(context), calendar, host, block)) {
      return InvalidRequest(context);
    }
    const CommandCode code = FirstMatch(kLongSettingCodes, context)->Write;
    Exchange exchange(context, machine);
    if (!exchange.Send(code, static_cast<uint16_t>(k), 0)) return 0;
    // A write takes two replies: this one must accept the command before the block goes out, and
    // the second one confirms the block.
    if (!exchange.Accepted()) return 0;
    if (!exchange.SendBlock(block, static_cast<uint32_t>(size))) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}
