// 0x10B/0x10C disable and enable, 0x110 power off, 0x113 serial number,
// 0x115 backup number, 0x116 product code.
#include <tolvasim/handlers.h>

#include <array>
#include <string>

namespace tolvasim {
namespace {

void Disable(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  state.device.enabled = false;
  link.SendReply(1, 0);
}

void Enable(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  state.device.enabled = true;
  link.SendReply(1, 0);
}

// The terminal answers, then its power is gone: the link ends with it.
void PowerOff(TerminalState&, tvlink::TerminalLink& link, const tvlink::Command&) {
  link.SendReply(1, 0);
  link.Close();
}

// 32 bytes of text, zero-padded.
void SendText(tvlink::TerminalLink& link, const std::string& text) {
  std::array<uint8_t, 32> bytes{};
  std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
  if (link.SendReply(1, 0)) link.SendData(bytes);
}

void ReadSerialNumber(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  SendText(link, state.device.serial_number);
}

void ReadProductCode(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  SendText(link, state.device.product_code);
}

void ReadBackupNumber(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  link.SendReply(1, state.device.backup_number);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_control) {
  registry.Add(0x10B, tolvasim::Disable);
  registry.Add(0x10C, tolvasim::Enable);
  registry.Add(0x110, tolvasim::PowerOff);
  registry.Add(0x113, tolvasim::ReadSerialNumber);
  registry.Add(0x115, tolvasim::ReadBackupNumber);
  registry.Add(0x116, tolvasim::ReadProductCode);
}
