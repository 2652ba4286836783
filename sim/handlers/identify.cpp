// 0x52: the host asks which family and version this terminal is.
#include <tolvasim/handlers.h>

namespace tolvasim {
namespace {

void Identify(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  // Hosts always ask with sub-code 1 and parameter 0; anything else is a
  // host fault worth seeing as a refusal.
  if (command.sub_code != 1 || command.parameter != 0) {
    Refuse(link);
    return;
  }
  link.SendReply(1, state.identity.identity.code);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(identify) { registry.Add(0x52, tolvasim::Identify); }
