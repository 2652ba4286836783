/*
 * Translates raw manipulation codes through prefixes of one shared table, and replaces the stored
 * backup number for the few raw codes that imply one.
 */
#include "logs/manipulation_tables.h"

#include <array>

#include "frame/machine_context.h"

namespace tolva::logs {
namespace {

// Indexed by raw code: 1 to 3 all become 3, and 4 to 6 become 4. Codes 22 and 23 are in range and
// give 0, not 255.
constexpr std::array<int32_t, 24> kT24Entries{0,  3,  3,  3,  4,  4,  4,  5,  6,  7,  8, 9,
                                              10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0};

// T16 and T20 are the first 16 and 20 entries of T24.
constexpr size_t kT16Size = 16;
// Raw code 20 is thus beyond T20, while T24 turns it into 18.
constexpr size_t kT20Size = 20;

struct BackupOverride {
  uint8_t raw_code;
  uint8_t backup_number;
  bool family8_only;
};
constexpr std::array<BackupOverride, 6> kBackupOverrides{{
    {7, 10, false},
    {11, 10, false},
    {8, 13, false},
    {12, 13, false},
    {32, 14, true},
    {33, 14, true},
}};

}  // namespace

const ManipulationTable kT16{kT24Entries.data(), kT16Size};
const ManipulationTable kT20{kT24Entries.data(), kT20Size};
const ManipulationTable kT24{kT24Entries};

int32_t ManipulationEntry(ManipulationTable table, uint32_t raw_code) {
  return raw_code < table.size() ? table[raw_code] : kNoManipulationCode;
}

int32_t OverriddenBackupNumber(uint32_t raw_code, uint32_t stored_backup, bool family8) {
  for (const BackupOverride& entry : kBackupOverrides) {
    // Outside family 8, raw code 32 matches nothing and keeps the stored number.
    if (entry.raw_code == raw_code && (family8 || !entry.family8_only)) return entry.backup_number;
  }
  return static_cast<int32_t>(stored_backup);
}

}  // namespace tolva::logs
