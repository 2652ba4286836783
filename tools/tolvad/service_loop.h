// tolvad's passes: the terminals of the file of terminals collected on the
// configured interval until asked to stop, each pass reported on standard
// error. A terminal that fails waits longer before each retry (twice the
// interval after each failure in a row, an hour at most), so that a dead
// terminal costs the others nothing.
#pragma once

#include "config/service_config.h"
#include "state/service_state.h"

namespace tolvad {

// One pass over every terminal; true when every terminal was collected.
bool RunOnce(const tolva_collect::ServiceConfig& config, Signals& signals);

// Passes until signals.stop, with the HTTP API when the configuration
// gives http_listen; 0.
int RunService(const tolva_collect::ServiceConfig& config, Signals& signals);

}  // namespace tolvad
