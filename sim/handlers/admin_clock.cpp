// 0x10E reads the clock, 0x10F sets it; four bytes, little-endian seconds
// since 2000-01-01.
#include <tolvasim/handlers.h>

#include <array>

namespace tolvasim {
namespace {

// The four bytes go out first and the reply follows only if they were sent, the reverse of a
// handler that replies before its data.
void ReadClock(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  const uint32_t now = ClockNow(state.device.clock);
  const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(now), static_cast<uint8_t>(now >> 8),
                                     static_cast<uint8_t>(now >> 16),
                                     static_cast<uint8_t>(now >> 24)};
  if (link.SendData(bytes)) link.SendReply(1, 0);
}

void SetTheClock(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  std::array<uint8_t, 4> bytes{};
  if (!link.ReceiveData(bytes, kDataBlockTimeoutMs)) return;
  SetClock(state.device.clock, static_cast<uint32_t>(bytes[0]) | bytes[1] << 8 | bytes[2] << 16 |
                                   static_cast<uint32_t>(bytes[3]) << 24);
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_clock) {
  registry.Add(0x10E, tolvasim::ReadClock);
  registry.Add(0x10F, tolvasim::SetTheClock);
}
