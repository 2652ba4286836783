#include "credential_slots.h"

#include <array>

namespace tolvactl {
namespace {

constexpr uint32_t kTemplateBytes = 1416;
constexpr uint32_t kLargeRecordBytes = 27668;
constexpr CredentialSlot Template(int32_t n) { return {n, SlotHolds::kTemplate, kTemplateBytes}; }
constexpr CredentialSlot Value(int32_t n) { return {n, SlotHolds::kValue, 0}; }
constexpr CredentialSlot Nothing(int32_t n) { return {n, SlotHolds::kNothing, 0}; }

// By backup number.
constexpr std::array<CredentialSlot, 18> kSlots{{
    Template(0),
    Template(1),
    Template(2),
    Template(3),
    Template(4),
    Template(5),
    Template(6),
    Template(7),
    Template(8),
    Template(9),
    Value(10),  // password
    Value(11),  // card
    Nothing(12),
    Nothing(13),
    Value(14),
    Value(15),
    Value(16),
    {17, SlotHolds::kLargeRecord, kLargeRecordBytes},
}};

}  // namespace

std::optional<CredentialSlot> FindCredentialSlot(int64_t backup_number, bool for_write) {
  if (for_write && backup_number >= kFoldedSlotBase) backup_number -= kFoldedSlotBase;
  if (backup_number < 0 || backup_number >= static_cast<int64_t>(kSlots.size())) {
    return std::nullopt;
  }
  return kSlots[static_cast<size_t>(backup_number)];
}

std::string SlotWords(const CredentialSlot& slot) {
  switch (slot.holds) {
    case SlotHolds::kTemplate:
      return "a " + std::to_string(slot.bytes) + "-byte template";
    case SlotHolds::kLargeRecord:
      return "a " + std::to_string(slot.bytes) + "-byte record";
    case SlotHolds::kValue:
      return "a 32-bit value " + kSlotValueRange.Words();
    case SlotHolds::kNothing:
      break;
  }
  return "nothing";
}

}  // namespace tolvactl
