// The general log (attendance and access events): 0x106 total and read
// position, 0x107 records, 0x1F0 records from a position.
#include <tolvasim/handlers.h>

#include "handlers/logs/serve.h"

using tolvasim::logs::LogKind;

TOLVASIM_HANDLERS(general_log) {
  registry.Add(0x106, [](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command&) {
    tolvasim::logs::ServeCount(state, link, LogKind::General);
  });
  registry.Add(0x107, [](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command& command) {
    tolvasim::logs::ServeRecords(state, link, command, LogKind::General);
  });
  registry.Add(0x1F0, [](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command&) {
    tolvasim::logs::ServeFromPosition(state, link, LogKind::General);
  });
}
