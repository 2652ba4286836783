// A user as the users table wants it on every terminal, or as a terminal
// holds it: its credentials by backup number, each as the bytes the
// library's enroll-data slot holds (a template's 1416, the large record's
// 27668, a 32-bit value's 4, little-endian).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolva_collect {

using SlotBytes = std::vector<uint8_t>;

struct UserRecord {
  int64_t enroll_number = 0;
  std::string name;  // UTF-8; empty for none
  int32_t privilege = 0;
  std::map<int32_t, SlotBytes> slots;
  std::string department;  // the table's alone: terminals hold no user's department
};

// The slots kept in step: fingerprints 0..9, password 10, card 11, values
// 14..16 and the large record 17. Slots 12 and 13 hold nothing and are left
// alone.
constexpr int32_t kPasswordSlot = 10;
constexpr int32_t kCardSlot = 11;
bool IsSyncedSlot(int32_t slot);
bool IsValueSlot(int32_t slot);
// The bytes a synced slot holds; 0 for any other.
size_t BytesOfSlot(int32_t slot);
// Slots 14 and 16 cannot be deleted on a terminal (the library sends
// nothing for them), so a sync never tries.
bool TerminalKeepsSlot(int32_t slot);
// Slot 16 is written without the user's privilege.
bool WriteCarriesPrivilege(int32_t slot);

SlotBytes ValueBytes(uint32_t value);
uint32_t ValueOf(const SlotBytes& bytes);

// Why a row of the table cannot be sent to a terminal (a slot the
// terminals do not have, bytes of the wrong size, a privilege or enroll
// number out of range); empty when it can.
std::string ProblemOf(const UserRecord& user);

}  // namespace tolva_collect
