#include "enroll/enroll_slots.h"

#include <array>

#include "connection/timeouts.h"
#include "frame/machine_context.h"

namespace tolva::enroll {
namespace {

using enum CommandCode;

constexpr int32_t kLong = kEnrollWriteReplyTimeoutMs;
constexpr int32_t kShort = kExchangeTimeoutMs;

// Shared by slots 0 to 9, which differ only in the backup number packed into the parameter. The
// write sub-code 1 is the bit that a folded backup number clears.
constexpr EnrollSlot Fingerprint{SlotData::Template,
                                 kTemplateBufferSize,
                                 true,
                                 SlotCommand{ReadEnrollData, 1},
                                 SlotCommand{WriteEnrollData, 1},
                                 true,
                                 true,
                                 kLong,
                                 uint16_t{1}};

// The parameter is the enroll number alone, so the sub-code tells these slots apart. Folding
// clears no bit here: backup number 30 writes exactly what 10 does.
constexpr EnrollSlot ValueSlot(uint16_t sub_code, int32_t final_timeout,
                               std::optional<uint16_t> delete_sub_code) {
  return {SlotData::Value,
          4,
          false,
          SlotCommand{ReadEnrollData, sub_code},
          SlotCommand{WriteEnrollData, sub_code},
          true,
          false,
          final_timeout,
          delete_sub_code};
}

// Without read and write commands both operations are refused, so the timeout given here is not
// used.
constexpr EnrollSlot Empty(uint16_t delete_sub_code) {
  return {SlotData::None, 0,     false,  std::nullopt,   std::nullopt,
          false,          false, kShort, delete_sub_code};
}

// By backup number. Slots 14 and 16 are never deleted on the terminal, as
// terminals expect; slot 15 is deleted with its own sub-code (slot 10's would
// delete the user's password instead).
constexpr std::array<EnrollSlot, kHighestSlot + 1> kSlots{{
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    Fingerprint,
    ValueSlot(2, kLong, 2),              // 10
    ValueSlot(3, kLong, 3),              // 11
    Empty(5),                            // 12
    Empty(4),                            // 13
    ValueSlot(6, kShort, std::nullopt),  // 14
    ValueSlot(7, kLong, 7),              // 15
    {SlotData::Value, 4, false, SlotCommand{ReadEnrollSlot16, 0}, SlotCommand{WriteEnrollSlot16, 0},
     false, false, kShort, std::nullopt},  // 16
    {SlotData::LargeRecord, kLargeRecordBufferSize, false, SlotCommand{ReadEnrollData, 9},
     SlotCommand{WriteEnrollData, 9}, true, false, kLong, uint16_t{9}},  // 17
}};

}  // namespace

// One unsigned comparison covers both ends, since a negative backup number cast by the callers
// becomes far larger than 17.
const EnrollSlot* FindEnrollSlot(uint32_t backup_number) {
  return backup_number <= kHighestSlot ? &kSlots[backup_number] : nullptr;
}

}  // namespace tolva::enroll
