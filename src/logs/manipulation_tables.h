// How a raw super-log manipulation code becomes the code handed to the host:
// the T16/T20/T24 tables of the families that index by table, and the
// backup-number override of the families that use the machine's
// ManipulationCodeMap.
#pragma once

#include <cstdint>
#include <span>

namespace tolva::logs {

using ManipulationTable = std::span<const int32_t>;

extern const ManipulationTable kT16;
extern const ManipulationTable kT20;
extern const ManipulationTable kT24;

// An index beyond the table has no meaning: 255, as in the machine's map.
int32_t ManipulationEntry(ManipulationTable table, uint32_t raw_code);

// Some raw codes name the credential slot themselves; the stored backup
// number stands otherwise. family8 adds the family-8 codes.
int32_t OverriddenBackupNumber(uint32_t raw_code, uint32_t stored_backup, bool family8);

}  // namespace tolva::logs
