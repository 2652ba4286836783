// The super log (managers' actions): 0x104 total and read position,
// 0x105 records, 0x1F1 records from a position.
#include <tolvasim/handlers.h>

#include "handlers/logs/serve.h"

using tolvasim::logs::LogKind;

TOLVASIM_HANDLERS(super_log) {
  registry.Add(0x104, [](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command&) {
    tolvasim::logs::ServeCount(state, link, LogKind::Super);
  });
  registry.Add(0x105, [](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command& command) {
    tolvasim::logs::ServeRecords(state, link, command, LogKind::Super);
  });
  registry.Add(0x1F1, [](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command&) {
    tolvasim::logs::ServeFromPosition(state, link, LogKind::Super);
  });
}
