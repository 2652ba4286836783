// The table of command handlers. Each area of commands lives in one file
// sim/handlers/<area>.cpp that ends with
//
//   TOLVASIM_HANDLERS(area) {
//     registry.Add(0x108, ReadStatus);
//   }
//
// The build finds those files by themselves; nothing else needs to change to
// add commands. A handler answers one command: it reads and writes the state
// and runs the command's data phases and reply on the link. A command with
// no handler is refused (result word 0).
#pragma once

#include <tolvasim/state.h>
#include <tvlink/terminal.h>

#include <cstdint>
#include <functional>
#include <map>

namespace tolvasim {

using Handler = std::function<void(TerminalState& state, tvlink::TerminalLink& link,
                                   const tvlink::Command& command)>;

class HandlerRegistry {
 public:
  // A second handler for the same code replaces the first.
  void Add(uint16_t code, Handler handler);
  const Handler* Find(uint16_t code) const;
  size_t size() const { return handlers_.size(); }

  // Every handler of sim/handlers/.
  static const HandlerRegistry& Builtin();

 private:
  std::map<uint16_t, Handler> handlers_;
};

// How long a handler waits for the host's data block after the command.
inline constexpr int32_t kDataBlockTimeoutMs = 5000;

// The refusal a terminal gives to a command it does not take.
inline bool Refuse(tvlink::TerminalLink& link) { return link.SendReply(0, 0); }

}  // namespace tolvasim

#define TOLVASIM_HANDLERS(area) void tolvasim_register_##area(::tolvasim::HandlerRegistry& registry)
