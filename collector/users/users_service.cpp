#include "users/users_service.h"

#include <iostream>

#include "users/user_sync.h"

namespace tolva_collect {

bool KeepUsersInStep(const ServiceConfig& config, Store& leases, const std::atomic<bool>& stop) {
  if (config.users_groups.empty()) return true;
  try {
    const Terminals terminals = UsersSyncedTerminals(config);
    const auto users = OpenUserStore(config.database, config.collector);
    bool all = true;
    for (const auto& outcome :
         SyncUsers(*users, &leases, terminals, config.concurrency, stop, false)) {
      if (outcome.leased_elsewhere) continue;
      size_t made = 0;
      for (const UserChange& change : outcome.changes) made += change.outcome == "ok";
      if (outcome.in_step) {
        std::cerr << "tolvad: " << outcome.terminal << ": users in step (" << made << " changes)\n";
      } else {
        all = false;
        std::cerr << "tolvad: " << outcome.terminal << ": users not in step: " << outcome.cause
                  << "\n";
      }
    }
    return all;
  } catch (const std::exception& error) {
    std::cerr << "tolvad: users not synced: " << error.what() << "\n";
    return false;
  }
}

}  // namespace tolva_collect
