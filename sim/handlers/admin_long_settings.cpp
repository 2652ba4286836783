// 0x122/0x123 read and write a long setting (0x201/0x202 on family 1): the
// reply, then the kind's block.
#include <tolvasim/handlers.h>

#include <vector>

#include "src/admin_terminal.h"

namespace tolvasim {
namespace {

// The registration binds line1_code: false for 0x122, true for 0x201. A code whose flag differs
// from the terminal's family is refused, as is a kind of size 0. That size test is the sole guard
// on the sub_code - 1 index, so LongSettingBytes must give 0 for every kind without a slot.
void ReadLongSetting(bool line1_code, TerminalState& state, tvlink::TerminalLink& link,
                     const tvlink::Command& command) {
  const size_t size = LongSettingBytes(command.sub_code);
  if (line1_code != TakesLine1Codes(state) || size == 0) {
    Refuse(link);
    return;
  }
  if (link.SendReply(1, 0)) link.SendBlock(state.device.long_settings[command.sub_code - 1]);
}

void WriteLongSetting(bool line1_code, TerminalState& state, tvlink::TerminalLink& link,
                      const tvlink::Command& command) {
  const size_t size = LongSettingBytes(command.sub_code);
  if (line1_code != TakesLine1Codes(state) || size == 0) {
    Refuse(link);
    return;
  }
  if (!link.SendReply(1, 0)) return;
  std::vector<uint8_t> block(size);
  if (!link.ReceiveBlock(block, kDataBlockTimeoutMs)) return;
  state.device.long_settings[command.sub_code - 1] = std::move(block);
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_long_settings) {
  using namespace std::placeholders;
  registry.Add(0x122, std::bind(tolvasim::ReadLongSetting, false, _1, _2, _3));
  registry.Add(0x123, std::bind(tolvasim::WriteLongSetting, false, _1, _2, _3));
  registry.Add(0x201, std::bind(tolvasim::ReadLongSetting, true, _1, _2, _3));
  registry.Add(0x202, std::bind(tolvasim::WriteLongSetting, true, _1, _2, _3));
}
