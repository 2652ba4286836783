// Times as the API writes them: UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ".
#pragma once

#include <nlohmann/json.hpp>

#include "state/service_state.h"

namespace tolvad {

// null for the epoch (never).
nlohmann::json UtcText(SystemTime time);
// Seconds since the epoch, for metrics.
double UnixSeconds(SystemTime time);

}  // namespace tolvad
