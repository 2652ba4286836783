#include <tolvasim/session.h>

#include "src/late_link.h"

namespace tolvasim {

void Dispatch(tvlink::TerminalLink& link, TerminalState& state, const HandlerRegistry& handlers,
              const tvlink::Command& command) {
  if (const Handler* handler = handlers.Find(command.code)) {
    (*handler)(state, link, command);
  } else {
    Refuse(link);
  }
}

void ServeSession(tvlink::TerminalLink& link, SharedState& state, const HandlerRegistry& handlers,
                  const SessionFaults& faults) {
  LateReplyLink served(link, faults.late_reply_ms);
  tvlink::Command command;
  // The listener ends a blocked receive when it stops, so waiting for ever
  // here never outlives the terminal.
  for (int64_t index = 0; link.ReceiveCommand(command, -1); ++index) {
    served.SetLate(index == faults.late_reply_index);
    state.With([&](TerminalState& current) { Dispatch(served, current, handlers, command); });
  }
}

}  // namespace tolvasim
