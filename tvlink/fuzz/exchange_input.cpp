/*
 * Drives a session, host or terminal, over an in-memory link against a scripted peer. The first
 * input bytes choose the side, the link's traits and the calls; the rest becomes the peer's
 * packets and raw bytes. Each runner plays the peer's part of the opening, writes those bytes,
 * starts a thread that drains what the side sends, then makes the calls one by one and ignores
 * their results. Both ends are shut down before the drain thread is joined, as it uses the peer by
 * reference.
 */
#include "exchange_input.h"

#include <chrono>
#include <thread>
#include <vector>

#include "host/host_session.h"
#include "memory_link.h"
#include "packet_items.h"
#include "terminal/terminal_session.h"
#include "wire/bytes.h"
#include "wire/handshake.h"

namespace tvlink::fuzz {
namespace {

constexpr auto kOpenTime = std::chrono::milliseconds(500);
// Every receive of the side under test: long enough for bytes already
// written, short enough that silence costs little.
constexpr int32_t kReceiveMs = 5;
constexpr uint32_t kHelloTag = 0x5A17C0DE;

// A size from the call byte's top bits: 0, small, up to a few segments.
size_t SizeOf(uint8_t call) {
  // The top five bits give s from 0 to 31: call 0x08 makes 72 bytes, 0xFF makes 31 * 31 * 72 =
  // 69192, and a call below 8 an empty buffer.
  const size_t s = call >> 3;
  return s * s * 72;
}

ChannelOptions PeerOptions() {
  ChannelOptions options;
  options.ack_timeout = std::chrono::milliseconds(5);
  return options;
}

// Receives (and on a serial line acknowledges) whatever the side under test
// sends, until the link ends.
void Drain(PacketChannel& peer) {
  Packet ignored;
  for (;;) {
    const IoStatus s = peer.Receive(ignored, Deadline::In(std::chrono::seconds(5)));
    if (s != IoStatus::kOk && s != IoStatus::kDamaged) return;
  }
}

void RunHost(std::span<const uint8_t> calls, std::span<const uint8_t> stream, bool hang_up,
             std::unique_ptr<Link> host_end, std::unique_ptr<Link> peer_end) {
  HostSession host(std::move(host_end));
  PacketChannel peer(std::move(peer_end), PeerOptions());
  // Open waits for the welcome, so the peer's answer has to come from a second thread.
  std::thread opener([&] {
    Packet hello;
    if (peer.Receive(hello, Deadline::In(kOpenTime)) == IoStatus::kOk) {
      peer.Send(PacketKind::kWelcome, hello.header.sequence, {}, Deadline::In(kOpenTime));
    }
  });
  const bool opened = host.Open(0, Deadline::In(kOpenTime)) == OpenStatus::kOk;
  // Joined before the peer is used again here and before the early return, since destroying a
  // joinable thread ends the process.
  opener.join();
  if (!opened) {
    host.Shutdown();
    return;
  }
  // Written to the link itself and not as packets through the channel, so cut or damaged bytes
  // reach the host unchanged.
  peer.GetLink().Write(EncodeItems(stream), Deadline::In(kOpenTime));
  if (hang_up) peer.Shutdown();
  std::thread drain([&] { Drain(peer); });
  std::vector<uint8_t> buffer;
  uint16_t word = 0;
  uint32_t value = 0;
  for (const uint8_t call : calls) {
    buffer.assign(SizeOf(call), static_cast<uint8_t>(call));
    switch (call & 7) {
      case 0:
        host.SendCommand(static_cast<uint16_t>(0x52 + (call >> 3)), 0, call, kReceiveMs);
        break;
      case 1:
        host.ReceiveReply(word, value, kReceiveMs);
        break;
      case 2:
        host.ReceiveData(buffer, kReceiveMs);
        break;
      case 3:
        host.ReceiveBlock(buffer, kReceiveMs);
        break;
      case 4:
        host.SendData(buffer);
        break;
      case 5:
        host.SendBlock(buffer);
        break;
      case 6:
        host.SendPowerOn();
        break;
      case 7:
        host.Channel().ReleaseLargeBuffers();
        break;
    }
  }
  // Both shutdowns come before the join: they end the drain thread's Receive, which could
  // otherwise hold the run for five seconds.
  host.Shutdown();
  peer.Shutdown();
  drain.join();
}

void RunTerminal(std::span<const uint8_t> calls, std::span<const uint8_t> stream, bool hang_up,
                 std::unique_ptr<Link> terminal_end, std::unique_ptr<Link> peer_end) {
  ListenOptions options;
  options.wrong_proof_delay_ms = 0;
  TerminalSession terminal(std::move(terminal_end), options);
  // A keyless host's hello, then the input's bytes.
  std::vector<uint8_t> hello(kHelloPayload, 0x41);
  Put32(hello.data(), kProtocolVersion);
  std::vector<uint8_t> bytes;
  PacketHeader header;
  header.kind = PacketKind::kHello;
  header.sequence = kHelloTag;
  header.link_counter = 1;
  // The hello is encoded by hand and goes out in one write with the input's bytes, so no opener
  // thread is needed: the write is done before the terminal's first call.
  EncodePacket(header, {}, hello, bytes);
  const std::vector<uint8_t> items = EncodeItems(stream);
  bytes.insert(bytes.end(), items.begin(), items.end());
  PacketChannel peer(std::move(peer_end), PeerOptions());
  peer.GetLink().Write(bytes, Deadline::In(kOpenTime));
  if (hang_up) peer.Shutdown();
  std::thread drain([&] { Drain(peer); });
  std::vector<uint8_t> buffer;
  Command command;
  for (const uint8_t call : calls) {
    buffer.assign(SizeOf(call), static_cast<uint8_t>(call));
    switch (call & 7) {
      case 0:
      case 7:
        terminal.ReceiveCommand(command, kReceiveMs);
        break;
      case 1:
        terminal.SendReply(1, call);
        break;
      case 2:
        terminal.ReceiveData(buffer, kReceiveMs);
        break;
      case 3:
        terminal.ReceiveBlock(buffer, kReceiveMs);
        break;
      case 4:
        terminal.SendData(buffer);
        break;
      case 5:
        terminal.SendBlock(buffer);
        break;
      case 6:
        terminal.AwaitNewHost();
        break;
    }
  }
  terminal.Close();
  peer.Shutdown();
  drain.join();
}

}  // namespace

void RunExchangeInput(std::span<const uint8_t> input) {
  if (input.size() < 2) return;
  const bool terminal_side = (input[0] & 1) != 0;
  const LinkTraits traits{.reliable = (input[0] & 2) == 0, .segment_bytes = 4096};
  const bool hang_up = (input[0] & 4) != 0;
  // The size is at least 2 here, so the subtraction can't wrap. An input of 100 bytes asking for
  // 200 calls gets 12 calls and an 86-byte stream; one of 10 bytes gets 8 calls and no stream.
  const size_t count = std::min<size_t>({input[1], kMaxCalls, input.size() - 2});
  const auto calls = input.subspan(2, count);
  const auto stream = input.subspan(2 + count);
  auto [side, peer] = MakeMemoryPair({traits});
  if (terminal_side) {
    RunTerminal(calls, stream, hang_up, std::move(side), std::move(peer));
  } else {
    RunHost(calls, stream, hang_up, std::move(side), std::move(peer));
  }
}

}  // namespace tvlink::fuzz
