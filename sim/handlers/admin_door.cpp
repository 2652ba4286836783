// 0x11E reads the door state, 0x11F sets it.
#include <tolvasim/handlers.h>

namespace tolvasim {
namespace {

void ReadDoor(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  link.SendReply(1, state.device.door);
}

void SetDoor(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  state.device.door = command.sub_code;
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_door) {
  registry.Add(0x11E, tolvasim::ReadDoor);
  registry.Add(0x11F, tolvasim::SetDoor);
}
