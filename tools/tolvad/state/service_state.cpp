/*
 * Holds what the pass loop writes and other threads may read. One mutex guards the terminals and
 * their statuses together, and readers get copies, so nobody iterates a map that a pass is
 * changing. The histogram and the pass counter are updated outside that mutex.
 */
#include "state/service_state.h"

#include "state/failure_cause.h"

namespace tolvad {

ServiceState::ServiceState(const tolva_collect::ServiceConfig& config, Signals& signals)
    : config_(config),
      signals_(signals),
      // From a quick pass of a few terminals to a long first read of a fleet.
      pass_durations_({0.1, 0.5, 1, 2.5, 5, 10, 30, 60, 120, 300, 900, 3600}) {}

tolva_collect::Terminals ServiceState::Terminals() const {
  const std::lock_guard lock(mutex_);
  return terminals_;
}

void ServiceState::SetTerminals(tolva_collect::Terminals terminals) {
  const std::lock_guard lock(mutex_);
  terminals_ = std::move(terminals);
  // The statuses of terminals no longer collected go with them.
  std::map<std::string, TerminalStatus> kept;
  // Looking the name up with [] keeps the counts of a terminal that stays and gives a new one an
  // empty status.
  for (const auto& entry : terminals_) kept[entry.first] = statuses_[entry.first];
  statuses_ = std::move(kept);
}

void ServiceState::RecordPass(const std::vector<tolva_collect::TerminalOutcome>& outcomes,
                              std::chrono::steady_clock::duration took) {
  // Taken once, so the terminals of a pass share one attempt time, that of the pass's end.
  const SystemTime now = std::chrono::system_clock::now();
  {
    const std::lock_guard lock(mutex_);
    for (const auto& outcome : outcomes) {
      if (outcome.leased_elsewhere) continue;
      TerminalStatus& status = statuses_[outcome.terminal];
      status.last_attempt = now;
      status.online = outcome.collected;
      status.stored_since_start += outcome.stored;
      if (outcome.collected) {
        status.last_success = now;
        status.last_error.clear();
      } else {
        status.last_error = outcome.cause;
        ++status.failures[FailureKind(outcome.cause)];
      }
    }
  }
  pass_durations_.Observe(took);
  // Raised last: whoever sees the count grow finds this pass's statuses already stored.
  passes_done_.fetch_add(1);
}

std::map<std::string, TerminalStatus> ServiceState::Statuses() const {
  const std::lock_guard lock(mutex_);
  return statuses_;
}

}  // namespace tolvad
