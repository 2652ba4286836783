// 0x120 reads the bell table, 0x121 writes it, in the records of the
// family's variant; the bell parameter travels as the reply value and the
// write's sub-code.
#include <tolvasim/handlers.h>

#include <vector>

#include "src/admin_terminal.h"

namespace tolvasim {
namespace {

void ReadBells(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  const BellVariant variant = BellVariantOf(state);
  std::vector<uint8_t> bytes;
  for (uint32_t j = 0; j < variant.records; ++j) {
    bytes.insert(bytes.end(), state.device.bells[j].begin(), state.device.bells[j].end());
  }
  if (link.SendData(bytes)) link.SendReply(1, state.device.bell_parameter);
}

void WriteBells(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  const BellVariant variant = BellVariantOf(state);
  std::vector<uint8_t> bytes(4 * variant.records);
  if (!link.ReceiveData(bytes, kDataBlockTimeoutMs)) return;
  for (uint32_t j = 0; j < variant.records; ++j) {
    std::copy_n(bytes.begin() + 4 * j, 4, state.device.bells[j].begin());
  }
  state.device.bell_parameter = command.sub_code;
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_bells) {
  registry.Add(0x120, tolvasim::ReadBells);
  registry.Add(0x121, tolvasim::WriteBells);
}
