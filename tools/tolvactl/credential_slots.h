// What each credential slot holds, as include/tolva.h lists them, and the
// ranges of the numbers a credential write carries: the one table enroll,
// backup and restore read.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tolvactl {

enum class SlotHolds : uint8_t { kNothing, kTemplate, kValue, kLargeRecord };

struct CredentialSlot {
  int32_t number;  // 0..17
  SlotHolds holds;
  uint32_t bytes;  // of a template or the large record; 0 otherwise
};

struct NumberRange {
  int64_t low, high;
  bool Holds(int64_t value) const { return value >= low && value <= high; }
  std::string Words() const { return std::to_string(low) + ".." + std::to_string(high); }
};

// The value slots' four bytes travel as the exports' int32_t: what reads back
// is what was written only within this range.
inline constexpr NumberRange kSlotValueRange{std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()};
// The widest of the families' ranges; the library refuses a number beyond
// the connected family's own limit.
inline constexpr NumberRange kEnrollNumberRange{1, 99999999};
inline constexpr NumberRange kPrivilegeRange{0, 4};
// Writes also take 20..37 for slots 0..17 (templates: bit 0 of the sub-code cleared).
inline constexpr int32_t kFoldedSlotBase = 20;

// The slot backup number names (with `for_write`, 20..37 too); none for a
// number that names no slot.
std::optional<CredentialSlot> FindCredentialSlot(int64_t backup_number, bool for_write = false);

// "a 32-bit value", "a 1416-byte template", ...
std::string SlotWords(const CredentialSlot& slot);

}  // namespace tolvactl
