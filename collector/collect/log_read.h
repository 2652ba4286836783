// Records of a terminal's log by position, through the library's position
// reads and gets. Positions count from 1; `last` 0 runs to the end.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/log_record.h"

namespace tolva_collect {

// The records at positions first..last. Nothing (no records) when first is
// just behind the last record; std::nullopt when the terminal refuses the
// positions, as it does for a first position further behind (a log shorter
// than that). Throws CollectError when the read fails otherwise.
std::optional<std::vector<LogRecord>> ReadLogRange(int32_t machine, LogKind kind, int64_t first,
                                                   int64_t last);

}  // namespace tolva_collect
