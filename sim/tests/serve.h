// What the handler tests share: a terminal of one family and version, and
// one session over a scripted link that serves it.
#pragma once

#include <tolvasim/session.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "tests/fake_link.h"

namespace tolvasim::testing {

inline TerminalState StateOf(int family, uint32_t version = 0) {
  TerminalState state;
  state.identity.identity = *IdentityOf(family, version, nullptr);
  return state;
}

// Runs the commands with the incoming data phases given and keeps what the
// session left in `state`; what was sent. `closed`: whether the terminal
// closed the link.
inline std::vector<Sent> Serve(TerminalState& state, std::deque<tvlink::Command> commands,
                               std::deque<std::vector<uint8_t>> incoming = {},
                               bool* closed = nullptr) {
  FakeLink link;
  link.commands = std::move(commands);
  link.incoming = std::move(incoming);
  SharedState shared(state);
  ServeSession(link, shared, HandlerRegistry::Builtin(), {});
  state = shared.With([](TerminalState& s) { return s; });
  if (closed != nullptr) *closed = link.closed;
  return link.sent;
}

}  // namespace tolvasim::testing
