// 0x108 status values, 0x109 and 0x10A settings.
#include <tolvasim/handlers.h>

#include "src/admin_terminal.h"

namespace tolvasim {
namespace {

void ReadStatus(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  if (command.sub_code < 1 || command.sub_code > kStatusCount) {
    Refuse(link);
    return;
  }
  // StatusValue takes the sub-code as it came, counted from 1; only the settings below subtract 1
  // for their index.
  link.SendReply(1, StatusValue(state, command.sub_code));
}

void ReadSetting(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  // Settings are numbered from 1 to kSettingCount inclusive. Both bounds must hold before the
  // lookup: sub-code 0 would index slot -1, and kSettingCount maps to the last slot.
  if (command.sub_code < 1 || command.sub_code > kSettingCount) {
    Refuse(link);
    return;
  }
  link.SendReply(1, state.device.settings[command.sub_code - 1]);
}

void WriteSetting(TerminalState& state, tvlink::TerminalLink& link,
                  const tvlink::Command& command) {
  if (command.sub_code < 1 || command.sub_code > kSettingCount) {
    Refuse(link);
    return;
  }
  // The sub-code picks the slot and the parameter is its new value, kept as sent and returned by
  // the next 0x109.
  state.device.settings[command.sub_code - 1] = command.parameter;
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_info) {
  registry.Add(0x108, tolvasim::ReadStatus);
  registry.Add(0x109, tolvasim::ReadSetting);
  registry.Add(0x10A, tolvasim::WriteSetting);
}
