// What identification found out about a connected terminal.
#pragma once

#include <cstdint>

#include "report.h"

namespace tolvactl {

// Adds "identified" and whatever the library's exports tell of the terminal.
// The library does not yet export the identified family and version; when
// _GetInternalFwVer (version) lands, it is called here and "version" added,
// and "family" likewise once an export reports it.
void AddIdentification(Report& report, int32_t machine);

}  // namespace tolvactl
