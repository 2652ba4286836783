// Importing users into the users table from one terminal: what it holds
// (credentials with their bytes, privilege, name as it reads it back)
// replaces those users' rows, so that its templates go on to the others
// with the next sync.
#pragma once

#include <tolva_terminals.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "users/user_store.h"

namespace tolva_collect {

struct PullOutcome {
  size_t users = 0;
  size_t credentials = 0;
  // Users the table cannot take as the terminal holds them, and why.
  std::vector<std::pair<int64_t, std::string>> skipped;
};

// `only`: those enroll numbers (empty: every user the terminal holds).
// Throws CollectError (the terminal) or StoreError (the database).
PullOutcome PullUsers(UserStore& users, const tolva_terminals::NamedTerminal& terminal,
                      const std::set<int64_t>& only);

}  // namespace tolva_collect
