#include "users/user_record.h"

namespace tolva_collect {
namespace {

constexpr size_t kTemplateBytes = 1416;
constexpr size_t kLargeRecordBytes = 27668;
constexpr size_t kValueBytes = 4;
constexpr int32_t kLargeRecordSlot = 17;
constexpr int64_t kHighestEnrollNumber = 99999999;

}  // namespace

bool IsValueSlot(int32_t slot) { return slot == 10 || slot == 11 || (slot >= 14 && slot <= 16); }

bool IsSyncedSlot(int32_t slot) {
  return (slot >= 0 && slot <= 9) || IsValueSlot(slot) || slot == kLargeRecordSlot;
}

size_t BytesOfSlot(int32_t slot) {
  if (slot >= 0 && slot <= 9) return kTemplateBytes;
  if (slot == kLargeRecordSlot) return kLargeRecordBytes;
  return IsValueSlot(slot) ? kValueBytes : 0;
}

bool TerminalKeepsSlot(int32_t slot) { return slot == 14 || slot == 16; }

bool WriteCarriesPrivilege(int32_t slot) { return slot != 16; }

SlotBytes ValueBytes(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

uint32_t ValueOf(const SlotBytes& bytes) {
  if (bytes.size() != kValueBytes) return 0;
  return bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

std::string ProblemOf(const UserRecord& user) {
  if (user.enroll_number < 1 || user.enroll_number > kHighestEnrollNumber) {
    return "enroll number outside 1.." + std::to_string(kHighestEnrollNumber);
  }
  if (user.privilege < 0 || user.privilege > 4) {
    return "privilege " + std::to_string(user.privilege) + " is outside 0..4";
  }
  for (const auto& [slot, bytes] : user.slots) {
    if (!IsSyncedSlot(slot)) return "slot " + std::to_string(slot) + " is no credential slot";
    if (bytes.size() != BytesOfSlot(slot)) {
      return "slot " + std::to_string(slot) + " holds " + std::to_string(bytes.size()) +
             " bytes, not " + std::to_string(BytesOfSlot(slot));
    }
  }
  return {};
}

}  // namespace tolva_collect
