#include "relay_input.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "link/socket_system.h"
#include "link/tcp_link.h"
#include "packet_items.h"
#include "relay/relay_server.h"
#include "wire/bytes.h"
#include "wire/packet_channel.h"
#include "wire/relay_protocol.h"

namespace tvlink::fuzz {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr const char* kSecret = "fuzz relay secret";
constexpr auto kConnectTime = std::chrono::milliseconds(500);
// How long each read of a connection waits for what the relay sends.
constexpr auto kAnswerWait = std::chrono::milliseconds(3);
constexpr int kReadsPerConnection = 6;
constexpr uint8_t kTokenFlag = 0x80;
constexpr uint8_t kProofFlag = 0x40;

struct Connection {
  std::unique_ptr<PacketChannel> channel;
  std::optional<std::array<uint8_t, kRelayNonceBytes>> nonce;  // the relay's last challenge
};

// Connects so that closing resets the connection: thousands of runs leave no
// ports waiting out their close on this machine.
std::unique_ptr<PacketChannel> Connect(uint16_t port) {
  net::Socket socket;
  if (net::Connect(kLoopback, port, Deadline::In(kConnectTime), socket) != IoStatus::kOk) {
    return nullptr;
  }
  const linger reset{1, 0};
  setsockopt(net::S(socket.Get()), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
             sizeof reset);
  return std::make_unique<PacketChannel>(MakeTcpLink(std::move(socket)));
}

// Reads what the relay sent on every connection, noting tokens and nonces.
void ReadAnswers(std::vector<Connection>& connections, uint32_t& token) {
  for (Connection& c : connections) {
    Packet packet;
    for (;;) {
      const IoStatus s = c.channel->Receive(packet, Deadline::In(kAnswerWait));
      if (s == IoStatus::kDamaged) continue;
      if (s != IoStatus::kOk) break;
      if (packet.header.kind == PacketKind::kRelayIncoming && packet.payload.size() >= 4) {
        token = Get32(packet.payload, 0);
      } else if (packet.header.kind == PacketKind::kRelayChallenge &&
                 packet.payload.size() == kRelayNonceBytes) {
        c.nonce.emplace();
        std::copy(packet.payload.begin(), packet.payload.end(), c.nonce->begin());
      }
    }
  }
}

}  // namespace

void RunRelayInput(std::span<const uint8_t> input) {
  if (input.empty()) return;
  net::EnsureStarted();
  RelayOptions options;
  if (input[0] & 1) options.secret = kSecret;
  std::unique_ptr<RelayServer> relay = StartRelay("127.0.0.1", 0, options);
  if (!relay) return;
  std::vector<Connection> connections;
  uint32_t token = 0;
  size_t at = 1;
  while (at + 2 <= input.size() && connections.size() < kMaxConnections) {
    const size_t length = std::min<size_t>(Get16(input, at), input.size() - at - 2);
    const auto items = input.subspan(at + 2, length);
    at += 2 + length;
    auto channel = Connect(relay->Port());
    if (!channel) break;
    connections.push_back({std::move(channel), std::nullopt});
    Connection& c = connections.back();
    const auto patch = [&](PacketHeader& header, std::vector<uint8_t>& payload) {
      if ((header.flags & kTokenFlag) && payload.size() >= 8) Put32(payload.data() + 4, token);
      if ((header.flags & kProofFlag) && header.kind == PacketKind::kRelayProof &&
          payload.size() >= 4 && c.nonce) {
        Mac proof;
        if (RelayRegistrationProof(kSecret, Get32(payload, 0), *c.nonce, proof)) {
          payload.assign(proof.begin(), proof.end());
        }
      }
      header.flags &= static_cast<uint8_t>(~(kTokenFlag | kProofFlag));
    };
    // Item by item, the first few with a read in between: a proof answers
    // the challenge that the packet before it drew.
    size_t item = 0;
    std::vector<uint8_t> bytes;
    for (int written = 0; NextItem(items, item, bytes, patch); ++written) {
      if (c.channel->GetLink().Write(bytes, Deadline::In(kConnectTime)) != IoStatus::kOk) break;
      bytes.clear();
      if (written < kReadsPerConnection) ReadAnswers(connections, token);
    }
    ReadAnswers(connections, token);
  }
  // Reset from this side first, then the relay's ends are closed.
  connections.clear();
  relay->Stop();
}

}  // namespace tvlink::fuzz
