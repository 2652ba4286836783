// 0x114 keeper data (users, credentials and both logs), 0x117 enroll data,
// 0x118 the general log, 0x119 the super log. Settings, clock, bells and
// identity survive them all.
#include <tolvasim/handlers.h>

namespace tolvasim {
namespace {

void ClearKeeperData(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  state.users = {};
  state.names.user_glyphs = {};
  logs::EraseLog(state.general_log);
  logs::EraseLog(state.super_log);
  link.SendReply(1, 0);
}

void EmptyEnrollData(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  state.users = {};
  state.names.user_glyphs = {};
  link.SendReply(1, 0);
}

void EmptyGeneralLog(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  logs::EraseLog(state.general_log);
  link.SendReply(1, 0);
}

void EmptySuperLog(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  logs::EraseLog(state.super_log);
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_clearing) {
  registry.Add(0x114, tolvasim::ClearKeeperData);
  registry.Add(0x117, tolvasim::EmptyEnrollData);
  registry.Add(0x118, tolvasim::EmptyGeneralLog);
  registry.Add(0x119, tolvasim::EmptySuperLog);
}
