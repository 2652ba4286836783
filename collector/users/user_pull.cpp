#include "users/user_pull.h"

#include "collect/terminal_link.h"
#include "users/terminal_users.h"

namespace tolva_collect {

PullOutcome PullUsers(UserStore& users, const tolva_terminals::NamedTerminal& terminal,
                      const std::set<int64_t>& only) {
  const auto link = TerminalLink::Open(terminal, terminal.machine.value_or(1));
  std::vector<UserRecord> pulled;
  PullOutcome outcome;
  for (auto& [enroll, user] : ReadTerminalUsers(link->Machine())) {
    if (!only.empty() && only.count(enroll) == 0) continue;
    // Slots 12 and 13 hold nothing to carry.
    for (auto slot = user.slots.begin(); slot != user.slots.end();) {
      slot = IsSyncedSlot(slot->first) ? std::next(slot) : user.slots.erase(slot);
    }
    if (const std::string problem = ProblemOf(user); !problem.empty()) {
      outcome.skipped.emplace_back(enroll, problem);
      continue;
    }
    outcome.credentials += user.slots.size();
    pulled.push_back(std::move(user));
  }
  outcome.users = pulled.size();
  users.PutUsers(pulled);
  return outcome;
}

}  // namespace tolva_collect
