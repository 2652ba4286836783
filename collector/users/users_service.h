// tolvad's part of keeping users in step: once per pass, after collection,
// the terminals of users_groups synced with the users table, every
// terminal's outcome on standard error.
#pragma once

#include <atomic>

#include "config/service_config.h"
#include "store/store.h"

namespace tolva_collect {

// True when every such terminal is in step (or none is configured). The
// store's leases decide which collector syncs a terminal.
bool KeepUsersInStep(const ServiceConfig& config, Store& leases, const std::atomic<bool>& stop);

}  // namespace tolva_collect
