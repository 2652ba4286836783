// Serving one host link: receive a command, run its handler, repeat until
// the link ends.
#pragma once

#include <tolvasim/handlers.h>
#include <tolvasim/state.h>
#include <tvlink/terminal.h>

#include <cstdint>
#include <mutex>

namespace tolvasim {

// Misbehaviour above the transport, for tests that need one exchange to go
// wrong rather than the whole link (the transport's FaultPlan covers those).
struct SessionFaults {
  // The command with this 0-based index on a link (the identify command of a
  // connect is index 0) is answered late_reply_ms late; -1: none.
  int64_t late_reply_index = -1;
  int32_t late_reply_ms = 0;
};

// The state of one terminal, shared by every link open to it at once.
// Handlers run one at a time under its lock, as on a terminal that answers
// one command at a time.
class SharedState {
 public:
  explicit SharedState(TerminalState state) : state_(std::move(state)) {}

  template <typename Function>
  decltype(auto) With(Function&& function) {
    std::lock_guard lock(mutex_);
    return function(state_);
  }

 private:
  std::mutex mutex_;
  TerminalState state_;
};

// Returns when the link fails or closes.
void ServeSession(tvlink::TerminalLink& link, SharedState& state, const HandlerRegistry& handlers,
                  const SessionFaults& faults);

// Runs one command against the registry: its handler, or a refusal.
void Dispatch(tvlink::TerminalLink& link, TerminalState& state, const HandlerRegistry& handlers,
              const tvlink::Command& command);

}  // namespace tolvasim
