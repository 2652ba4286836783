#include "enroll/credential_exchange.h"

#include <array>
#include <cstring>

#include "connection/exchange.h"
#include "enroll/enroll_slots.h"
#include "frame/last_error.h"
#include "frame/machine_call.h"
#include "terminal/enroll_number_limit.h"
#include "terminal/user_address.h"

namespace tolva::enroll {
namespace {

constexpr uint32_t kPrivilegeMax = 4;
// The final reply value by which a terminal says it has no room for a template.
constexpr uint32_t kNoRoomForTemplate = 3;
// Room left for the record in the first large block once the template buffer is in front: 27668 -
// 1416 = 26252 bytes. The two parts fill the block exactly.
constexpr uint32_t kLargeFirstBlockRecordBytes = kLargeRecordBufferSize - kTemplateBufferSize;

bool ValidEnrollNumber(const MachineContext& context, int32_t enroll_number) {
  return InRange(enroll_number, 1, EnrollNumberLimit(context));
}

// Packed slots share one sub-code, so the backup number has to travel in the parameter. For the
// others the command and sub-code already name the slot.
uint32_t ParameterOf(const EnrollSlot& slot, uint32_t enroll_number, uint32_t slot_number) {
  return slot.PackedParameter ? UserAddress(enroll_number, slot_number) : enroll_number;
}

// Where a template or large record passes through the context.
uint8_t* TransferBuffer(MachineContext& context, const EnrollSlot& slot) {
  return slot.Data == SlotData::Template ? context.TemplateBuffer : context.LargeRecordBuffer;
}

bool HasBlock(const EnrollSlot& slot) {
  return slot.Data == SlotData::Template || slot.Data == SlotData::LargeRecord;
}

}  // namespace

int32_t ReadCredential(MachineContext& context, int32_t machine, int32_t enroll_number,
                       int32_t backup_number, int32_t* privilege, HostData& data, int32_t* value) {
  // Reads do not fold backup numbers: 20 and above find no slot and are refused. The null test on
  // slot must stay ahead of the conditions that dereference it.
  const EnrollSlot* slot = FindEnrollSlot(static_cast<uint32_t>(backup_number));
  if (!ValidEnrollNumber(context, enroll_number) || slot == nullptr || privilege == nullptr ||
      (HasBlock(*slot) && !data.CanReceive()) || (slot->Data == SlotData::Value && !value)) {
    return InvalidRequest(context);
  }
  Exchange exchange(context, machine);
  if (!slot->Read) return InvalidRequest(context);
  const auto enroll = static_cast<uint32_t>(enroll_number);
  const auto slot_number = static_cast<uint32_t>(backup_number);
  if (!exchange.Send(slot->Read->Code, slot->Read->SubCode,
                     ParameterOf(*slot, enroll, slot_number))) {
    return 0;
  }
  // The accepting reply carries the privilege. It is held here until the data phase has succeeded,
  // so a failed transfer leaves *privilege as it was.
  uint32_t reply_value = 0;
  if (!exchange.Accepted(&reply_value)) return 0;
  if (slot->Data == SlotData::Value) {
    uint8_t bytes[4];
    if (!exchange.ReceiveData(bytes, sizeof bytes)) return 0;
    // The bytes are copied without conversion, so the value is read in the host's own byte order.
    // A write copies them the same way.
    std::memcpy(value, bytes, sizeof bytes);
  } else {
    // The block lands in the context first and is copied to the host only when complete. A
    // template read therefore also replaces what a later large-record write sends in its first
    // block.
    uint8_t* buffer = TransferBuffer(context, *slot);
    if (!exchange.ReceiveBlock(buffer, slot->Size)) return 0;
    // A safe-array service that fails leaves LastError at 5.
    if (!data.Receive(buffer, slot->Size)) return 0;
  }
  *privilege = static_cast<int32_t>(reply_value);
  return exchange.Succeed();
}

int32_t WriteCredential(MachineContext& context, int32_t machine, int32_t enroll_number,
                        int32_t backup_number, int32_t privilege, const HostData& data,
                        int32_t value) {
  // Backup number 25 becomes slot 5 with folded set. 18 and 19 are not folded and 38 becomes 18,
  // so all three find no slot. A negative number turns into a huge unsigned one and is still above
  // 17 after the subtraction.
  auto slot_number = static_cast<uint32_t>(backup_number);
  const bool folded = slot_number >= kFoldedSlotBase;
  if (folded) slot_number -= kFoldedSlotBase;
  const EnrollSlot* slot = FindEnrollSlot(slot_number);
  if (!ValidEnrollNumber(context, enroll_number) || slot == nullptr || !slot->Write ||
      !InRange(privilege, 0, kPrivilegeMax) || (HasBlock(*slot) && !data.CanSupply(slot->Size))) {
    return InvalidRequest(context);
  }
  Exchange exchange(context, machine);
  // The host's bytes are fetched before the command is sent, so a failing safe array does not
  // leave the terminal waiting for a block.
  if (HasBlock(*slot) && !data.Supply(TransferBuffer(context, *slot), slot->Size)) return 0;

  // Privilege 2 for backup number 3 gives 2 << 4 | 1 = 0x21. Backup number 23 names the same slot
  // with bit 0 cleared and gives 0x20.
  uint16_t low_bits = slot->Write->SubCode;
  if (folded && slot->FoldClearsBit0) low_bits &= ~uint16_t{1};
  const auto sub_code = static_cast<uint16_t>(
      (slot->PrivilegeBits ? static_cast<uint32_t>(privilege) << 4 : 0) | low_bits);
  const uint32_t parameter = ParameterOf(*slot, static_cast<uint32_t>(enroll_number), slot_number);
  const CommandCode code = slot->Write->Code;
  if (!exchange.Send(code, sub_code, parameter)) return 0;
  if (!exchange.Accepted()) return 0;

  switch (slot->Data) {
    case SlotData::Template: {
      if (!exchange.SendBlock(context.TemplateBuffer, slot->Size)) return 0;
      uint16_t word = 0;
      uint32_t reply_value = 0;
      if (!exchange.Reply(&word, &reply_value, slot->FinalReplyTimeoutMs)) return 0;
      // The reply is taken with Reply instead of Accepted because its value is needed: word 0 with
      // value 3 becomes kTemplateRefused, while other values leave LastError untouched here.
      if (word == 0) {
        if (reply_value == kNoRoomForTemplate) context.LastError = kTemplateRefused;
        return 0;
      }
      return exchange.Succeed();
    }
    case SlotData::Value: {
      uint8_t bytes[4];
      std::memcpy(bytes, &value, sizeof bytes);
      if (!exchange.SendData(bytes, sizeof bytes)) return 0;
      break;
    }
    case SlotData::LargeRecord: {
      // The first block is what terminals have always been sent: the
      // template buffer's last contents, then the start of the record.
      std::array<uint8_t, kLargeRecordBufferSize> first;
      std::memcpy(first.data(), context.TemplateBuffer, kTemplateBufferSize);
      std::memcpy(first.data() + kTemplateBufferSize, context.LargeRecordBuffer,
                  kLargeFirstBlockRecordBytes);
      if (!exchange.SendBlock(first.data(), slot->Size)) return 0;
      uint16_t word = 0;  // the terminal's answer to the first block is not judged
      uint32_t ignored = 0;
      if (!exchange.Reply(&word, &ignored, slot->FinalReplyTimeoutMs)) return 0;
      // The same command goes out a second time, now followed by the record from its first byte. A
      // missing reply to the first block still ends the write before this point.
      if (!exchange.Send(code, sub_code, parameter)) return 0;
      if (!exchange.Accepted()) return 0;
      if (!exchange.SendBlock(context.LargeRecordBuffer, slot->Size)) return 0;
      break;
    }
    // Slots without data have no write command and were refused above; this case completes the
    // switch.
    case SlotData::None:
      return InvalidRequest(context);
  }
  // Only value and large-record writes get here; the template case reads its final reply itself.
  if (!exchange.Accepted(nullptr, slot->FinalReplyTimeoutMs)) return 0;
  return exchange.Succeed();
}

int32_t DeleteCredential(MachineContext& context, int32_t machine, int32_t enroll_number,
                         int32_t backup_number) {
  // Deletes do not fold backup numbers either, so 20 and above are refused.
  const EnrollSlot* slot = FindEnrollSlot(static_cast<uint32_t>(backup_number));
  if (!ValidEnrollNumber(context, enroll_number) || slot == nullptr) {
    return InvalidRequest(context);
  }
  Exchange exchange(context, machine);
  // Slots 14 and 16 end here: success is reported although no delete command was sent.
  if (!slot->DeleteSubCode) return exchange.Succeed();
  const uint32_t parameter = ParameterOf(*slot, static_cast<uint32_t>(enroll_number),
                                         static_cast<uint32_t>(backup_number));
  if (!exchange.Send(CommandCode::DeleteEnrollData, *slot->DeleteSubCode, parameter)) return 0;
  if (!exchange.Accepted()) return 0;
  return exchange.Succeed();
}

}  // namespace tolva::enroll
