/*
 * Plays one fuzz input as the peer of a single link opening over an in-memory pair. The terminal
 * case runs on one thread: the packets are written and the link ended before the terminal opens.
 * The host case needs a second thread, because the script must read the host's hello before it can
 * answer with its tag. A link that opens then gets one short command exchange.
 */
#include "handshake_input.h"

#include <chrono>
#include <thread>
#include <vector>

#include "host/host_session.h"
#include "memory_link.h"
#include "terminal/terminal_session.h"
#include "wire/bytes.h"

namespace tvlink::fuzz {
namespace {

constexpr auto kOpenTime = std::chrono::milliseconds(200);
constexpr uint8_t kTagFlag = 0x80;

// Writes the input's packets to `link`, then ends it.
void WritePackets(std::span<const uint8_t> input, uint32_t tag, Link& link) {
  std::vector<uint8_t> encoded;
  size_t at = 0;
  while (at + 4 <= input.size()) {
    const uint8_t kind = input[at];
    const uint8_t flags = input[at + 1];
    // A length that runs past the input is cut to what is left: with 10 bytes, at = 0 and a stated
    // length of 500, the payload is the last 6.
    const size_t length = std::min<size_t>(Get16(input, at + 2), input.size() - at - 4);
    const auto payload = input.subspan(at + 4, length);
    at += 4 + length;
    const uint32_t sequence = (flags & kTagFlag) ? tag : 0;
    EncodePacket(
        {static_cast<PacketKind>(kind), static_cast<uint8_t>(flags & ~kTagFlag), sequence, 0, 0},
        {}, payload, encoded);
    if (link.Write(encoded, Deadline::In(kOpenTime)) != IoStatus::kOk) break;
  }
  link.Shutdown();
}

}  // namespace

void RunHandshakeInput(std::span<const uint8_t> input) {
  if (input.size() < 5) return;
  const bool terminal_side = (input[0] & 1) != 0;
  const LinkTraits traits{.reliable = (input[0] & 2) == 0, .segment_bytes = 4096};
  const uint32_t key = Get32(input, 1);
  const auto packets = input.subspan(5);
  auto [host_end, terminal_end] = MakeMemoryPair({traits});

  if (terminal_side) {
    ListenOptions options;
    options.key = key;
    // With the default of 250 ms, a proof after a wrong one would wait longer than the 200 ms
    // allowed for opening.
    options.wrong_proof_delay_ms = 0;
    TerminalSession terminal(std::move(terminal_end), options);
    WritePackets(packets, 0, *host_end);
    if (terminal.Open(Deadline::In(kOpenTime))) {
      Command command;
      terminal.ReceiveCommand(command, 0);
    }
    terminal.Close();
    return;
  }

  HostSession host(std::move(host_end));
  std::thread peer([&, link = std::move(terminal_end)]() mutable {
    // The hello first: the answers carry its tag.
    ChannelOptions quick;
    quick.ack_timeout = std::chrono::milliseconds(5);
    PacketChannel channel(std::move(link), std::move(quick));
    Packet hello;
    uint32_t tag = 0;
    if (channel.Receive(hello, Deadline::In(kOpenTime)) == IoStatus::kOk)
      tag = hello.header.sequence;
    WritePackets(packets, tag, channel.GetLink());
  });
  if (host.Open(key, Deadline::In(kOpenTime)) == OpenStatus::kOk) {
    uint16_t word = 0;
    uint32_t value = 0;
    if (host.SendCommand(1, 0, 0, 50)) host.ReceiveReply(word, value, 50);
  }
  host.Shutdown();
  // The thread uses packets by reference, so it must end before this frame does.
  peer.join();
}

}  // namespace tvlink::fuzz
