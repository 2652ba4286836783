// What identification found out about a connected terminal.
#pragma once

#include <cstdint>

#include "report.h"

namespace tolvactl {

// Adds "identified", "family" and "version" as the library holds them for
// the machine (TolvaGetMachineIdentity).
void AddIdentification(Report& report, int32_t machine);

}  // namespace tolvactl
