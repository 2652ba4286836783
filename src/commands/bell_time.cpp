// _GetBellTime and _SetBellTime: the times of day the terminal rings its
// bell, in the wire variant of the terminal's family.
#include "commands/bell_variants.h"
#include "connection/exchange.h"
#include "frame/machine_call.h"

using namespace tolva;

// The command, the data and then the result are exchanged in that order, and the table is decoded
// only after acceptance, so a failed read leaves the caller's table untouched.
int32_t _GetBellTime(int32_t machine, int32_t* parameter, void* table) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    uint8_t* host = static_cast<uint8_t*>(RawMemory(table));
    if (parameter == nullptr || host == nullptr) return InvalidRequest(context);
    const BellVariant variant = ChooseBellVariant(context);
    Exchange exchange(context, machine);
    // Sized for the largest variant, 24 records of 4 bytes or 96; only wire_size bytes are
    // received, such as 48 for 12 records.
    uint8_t wire[kMaxBellWireRecords * kBellWireRecordSize];
    const auto wire_size = static_cast<uint32_t>(BellWireSize(variant));
    if (!exchange.Send(CommandCode::ReadBellTable, 0, 0)) return 0;
    if (!exchange.ReceiveData(wire, wire_size)) return 0;
    // The reply value lands in the caller's variable as soon as it arrives.
    if (!exchange.Accepted(reinterpret_cast<uint32_t*>(parameter))) return 0;
    BellWireToHost(variant, wire, host);
    // Compared unsigned, so a reply with its top bit set counts as large. With a cap of 8, a reply
    // of 10 becomes 8; a cap of UINT32_MAX changes nothing.
    if (static_cast<uint32_t>(*parameter) > variant.ReadParameterCap) {
      *parameter = static_cast<int32_t>(variant.ReadParameterCap);
    }
    return exchange.Succeed();
  });
}

int32_t _SetBellTime(int32_t machine, int32_t parameter, void* table) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    const uint8_t* host = static_cast<const uint8_t*>(RawMemory(table));
    if (host == nullptr) return InvalidRequest(context);
    const BellVariant variant = ChooseBellVariant(context);
    const auto raw = static_cast<uint32_t>(parameter);
    // Checked before the exchange exists, so a refused table sends nothing. A negative parameter
    // is huge as unsigned and fails any variant with a finite maximum.
    if (!BellTableValid(variant, raw, host)) return InvalidRequest(context);
    uint8_t wire[kMaxBellWireRecords * kBellWireRecordSize];
    BellHostToWire(variant, host, wire);
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::WriteBellTable, static_cast<uint16_t>(raw), 0)) return 0;
    if (!exchange.SendData(wire, static_cast<uint32_t>(BellWireSize(variant)))) return 0;
    if (!exchange.Accepted()) return 0;
    return exchange.Succeed();
  });
}
