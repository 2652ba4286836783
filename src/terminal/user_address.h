#pragma once

#include <cstdint>

namespace tolva {

// A command parameter naming one credential of one user: the enroll number
// in bits 0-27, the backup number's low four bits in bits 28-31 (so backup
// number 17 packs like 1).
constexpr uint32_t UserAddress(uint32_t enroll_number, uint32_t backup_number) {
  return enroll_number | (backup_number << 28);
}

}  // namespace tolva
