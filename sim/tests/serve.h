// What the handler tests share: a terminal of one family and version, one
// session over a scripted link that serves it, and records written by hand.
#pragma once

#include <tolvasim/session.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "tests/fake_link.h"

namespace tolvasim::testing {

// bytes with values written from offset on, as a test builds a record by
// hand from its layout.
inline std::vector<uint8_t> Put(std::vector<uint8_t> bytes, size_t offset,
                                std::initializer_list<uint8_t> values) {
  for (const uint8_t value : values) bytes.at(offset++) = value;
  return bytes;
}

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
