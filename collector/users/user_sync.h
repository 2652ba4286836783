// Keeping terminals' users in step with the users table: each terminal's
// users read, compared with the table (PlanUsers) and the differences
// sent, each change recorded in user_changes as it is made. Comparing
// first makes a sync idempotent: one that stopped half-way (a terminal
// gone, a refusal) leaves only what is left for the next, and a terminal
// in step is sent nothing.
#pragma once

#include <tolva_terminals.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "collect/collect_pass.h"
#include "store/store.h"
#include "users/user_store.h"

namespace tolva_collect {

struct TerminalUsersOutcome {
  std::string terminal;
  bool in_step = false;  // matches the table (a dry run: would need nothing)
  bool leased_elsewhere = false;
  // Made or tried, in order; a dry run's have the outcome "planned".
  std::vector<UserChange> changes;
  std::vector<std::pair<int64_t, std::string>> notes;
  std::string cause;  // why the sync did not finish
};

// Syncs the terminals, `concurrency` at a time (those sharing a machine
// number one after the other). With `leases`, a terminal is synced only by
// the collector holding its lease (renewed before each user). A dry run
// reads and compares but sends and records nothing. An empty users table
// changes nothing anywhere: it would delete every user of every terminal.
std::vector<TerminalUsersOutcome> SyncUsers(UserStore& users, Store* leases,
                                            const Terminals& terminals, int concurrency,
                                            const std::atomic<bool>& stop, bool dry_run);

// "add user 12 credential 3: ok", "update user 7 name: not held (stored as 'Zo?')".
std::string DescribeChange(const UserChange& change);

}  // namespace tolva_collect
