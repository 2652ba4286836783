#include "users/user_sync.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "collect/terminal_link.h"
#include "users/terminal_users.h"
#include "users/user_plan.h"

namespace tolva_collect {
namespace {

int32_t MachineOf(const tolva_terminals::NamedTerminal& terminal) {
  return terminal.machine.value_or(1);
}

class TerminalSync {
 public:
  TerminalSync(UserStore& users, Store* leases, const DesiredUsers& desired, bool dry_run,
               const std::atomic<bool>& stop, TerminalUsersOutcome& outcome)
      : users_(users),
        leases_(leases),
        desired_(desired),
        dry_run_(dry_run),
        stop_(stop),
        outcome_(outcome) {}

  void Run(const tolva_terminals::NamedTerminal& terminal) {
    outcome_.cause.clear();
    UserPlan plan;
    std::unique_ptr<TerminalLink> link;
    try {
      if (leases_ != nullptr && !leases_->TakeLease(outcome_.terminal)) {
        outcome_.leased_elsewhere = true;
        return;
      }
      link = TerminalLink::Open(terminal, MachineOf(terminal));
      const auto held = ReadTerminalUsers(link->Machine());
      held_names_ = users_.HeldNamesOf(outcome_.terminal);
      plan = PlanUsers(desired_, held, held_names_, EnrollLimit(link->Machine()));
    } catch (const std::exception& error) {
      Stopped(error.what(), "read");
      return;
    }
    outcome_.notes = plan.notes;
    if (dry_run_) {
      for (const UserAction& action : plan.actions) outcome_.changes.push_back(Change(action));
      for (UserChange& change : outcome_.changes) change.outcome = "planned";
      outcome_.in_step = plan.actions.empty();
      return;
    }
    Apply(link->Machine(), plan);
  }

 private:
  UserChange Change(const UserAction& action) const {
    return {outcome_.terminal,
            action.enroll_number,
            action.change,
            WhatOf(action),
            {},
            {},
            UtcNow(),
            {}};
  }

  void Stopped(const std::string& cause, const std::string& change) {
    outcome_.cause = cause;
    if (dry_run_) return;
    UserChange failure{outcome_.terminal, std::nullopt, change,   "users",
                       "failed",          cause,        UtcNow(), {}};
    outcome_.changes.push_back(failure);
    try {
      users_.RecordChange(failure);
    } catch (const std::exception&) {  // the database went too: the cause is reported
    }
  }

  void Apply(int32_t machine, const UserPlan& plan) {
    int64_t user = 0;
    bool failed = false;
    for (const UserAction& action : plan.actions) {
      if (stop_.load()) return Stopped("stopped", "sync");
      if (action.enroll_number != user) {
        user = action.enroll_number;
        try {
          if (leases_ != nullptr && !leases_->TakeLease(outcome_.terminal)) {
            return Stopped("another collector took the terminal's lease", "sync");
          }
        } catch (const std::exception& error) {
          return Stopped(error.what(), "sync");
        }
      }
      const ActionOutcome done = ApplyAction(machine, action);
      UserChange change = Change(action);
      change.outcome = done.outcome;
      change.cause = done.cause;
      outcome_.changes.push_back(change);
      failed = failed || done.outcome == "failed";
      try {
        users_.RecordChange(change);
        if (action.kind == ActionKind::SetName) KeepName(action, done);
      } catch (const std::exception& error) {
        // Nothing more is changed that could not be recorded.
        return Stopped(error.what(), "sync");
      }
      if (done.link_lost) return Stopped("the link was lost: " + done.cause, "sync");
    }
    outcome_.in_step = !failed;
    if (failed) outcome_.cause = "some changes failed";
  }

  // A name the terminal reads back otherwise is remembered with what it
  // stored, so that the next pass does not write it again.
  void KeepName(const UserAction& action, const ActionOutcome& done) {
    const bool known = held_names_.count(action.enroll_number) != 0;
    if (done.outcome == "not held") {
      users_.KeepHeldName(outcome_.terminal, action.enroll_number, {action.name, done.stored});
    } else if (done.outcome == "ok" && known) {
      users_.ForgetHeldName(outcome_.terminal, action.enroll_number);
    }
  }

  UserStore& users_;
  Store* leases_;
  const DesiredUsers& desired_;
  const bool dry_run_;
  const std::atomic<bool>& stop_;
  TerminalUsersOutcome& outcome_;
  HeldNames held_names_;
};

}  // namespace

std::string DescribeChange(const UserChange& change) {
  std::string text = change.change;
  if (change.enroll_number) text += " user " + std::to_string(*change.enroll_number);
  text += " " + change.what;
  if (change.outcome != "planned") text += ": " + change.outcome;
  if (!change.cause.empty()) text += " (" + change.cause + ")";
  return text;
}

std::vector<TerminalUsersOutcome> SyncUsers(UserStore& users, Store* leases,
                                            const Terminals& terminals, int concurrency,
                                            const std::atomic<bool>& stop, bool dry_run) {
  std::vector<TerminalUsersOutcome> outcomes(terminals.size());
  for (size_t i = 0; i < terminals.size(); ++i) {
    outcomes[i].terminal = terminals[i].first;
    outcomes[i].cause = "stopped before its turn";
  }
  DesiredUsers desired;
  try {
    desired = users.Desired();
  } catch (const std::exception& error) {
    for (auto& outcome : outcomes) outcome.cause = error.what();
    return outcomes;
  }
  if (desired.users.empty() && desired.unusable.empty()) {
    for (auto& outcome : outcomes) {
      outcome.cause =
          "the users table is empty: nothing is changed until it holds users (tolvactl users "
          "pull)";
    }
    return outcomes;
  }
  std::map<int32_t, std::mutex> numbers;
  for (const auto& entry : terminals) numbers[MachineOf(entry.second)];
  std::mutex next_lock;
  size_t next = 0;
  const auto work = [&] {
    for (;;) {
      size_t index = 0;
      {
        const std::lock_guard lock(next_lock);
        if (next == terminals.size() || stop.load()) return;
        index = next++;
      }
      const std::lock_guard number(numbers.at(MachineOf(terminals[index].second)));
      TerminalSync(users, leases, desired, dry_run, stop, outcomes[index])
          .Run(terminals[index].second);
    }
  };
  const size_t workers = std::min(terminals.size(), static_cast<size_t>(std::max(1, concurrency)));
  std::vector<std::thread> threads;
  for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}

}  // namespace tolva_collect
