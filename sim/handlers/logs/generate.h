// Realistic logs of any size, the same for the same seed: a working day's
// punches by a staff of a few hundred, and the managers' actions beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "handlers/logs/records.h"
#include "handlers/logs/wire.h"

namespace tolvasim::logs {

// count records starting after `after` (the time of the last record held,
// 0 for none), drawing only what the layout can hold.
std::vector<GeneralRecord> GenerateGeneral(uint32_t count, uint32_t seed, GeneralLayout layout,
                                           bool extended, uint32_t after);
std::vector<SuperRecord> GenerateSuper(uint32_t count, uint32_t seed, SuperLayout layout,
                                       uint32_t after);

// One punch at the given time, by one of a few enroll numbers in turn.
GeneralRecord Punch(uint64_t number, uint32_t time, GeneralLayout layout, bool extended);

}  // namespace tolvasim::logs
