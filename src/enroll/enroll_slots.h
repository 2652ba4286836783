// The credential slots a backup number names: what each holds and how it is
// read, written and deleted. One table serves the three operations; nothing
// about a slot is decided anywhere else.
#pragma once

#include <cstdint>
#include <optional>

#include "connection/command_codes.h"

namespace tolva::enroll {

enum class SlotData : uint8_t {
  None,         // no data: slots 12 and 13 are only deleted
  Template,     // 1416 bytes through the template buffer
  Value,        // four bytes straight to or from the caller's value
  LargeRecord,  // 27668 bytes through the large record buffer
};

struct SlotCommand {
  CommandCode Code;
  uint16_t SubCode;  // for writes the low four bits, below the privilege
};

struct EnrollSlot {
  SlotData Data;
  uint32_t Size;  // bytes of the data phase; 0 for none
  // The parameter is the user address (enroll number and backup number);
  // for every other slot the enroll number alone.
  bool PackedParameter;
  std::optional<SlotCommand> Read;   // none: the request is refused
  std::optional<SlotCommand> Write;  // none: the request is refused
  // The write sub-code carries the privilege above the slot's bits.
  bool PrivilegeBits;
  // Backup numbers 20 and up name the same slot with bit 0 of the write
  // sub-code cleared.
  bool FoldClearsBit0;
  // How long the terminal may take over the final reply of a write.
  int32_t FinalReplyTimeoutMs;
  // Delete sub-code of 0x103; none: nothing to delete, success at once.
  std::optional<uint16_t> DeleteSubCode;
};

inline constexpr uint32_t kHighestSlot = 17;
// Write backup numbers from here name slot (number - 20).
inline constexpr uint32_t kFoldedSlotBase = 20;

// The slot of backup number 0..17; null for any other number.
const EnrollSlot* FindEnrollSlot(uint32_t backup_number);

}  // namespace tolva::enroll
