// One host link as the terminal serves it: the link-opening handshake, the
// sequence numbers of the exchange and the fault plan.
#pragma once

#include <tvlink/terminal.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "terminal/proof_guard.h"
#include "wire/handshake.h"
#include "wire/packet_channel.h"

namespace tvlink {

// The back-off of one listener, from its options.
std::shared_ptr<ProofGuard> MakeProofGuard(const ListenOptions& options);

class TerminalSession final : public TerminalLink {
 public:
  // `guard` is shared by every session of one listener; null: one of its own.
  TerminalSession(std::unique_ptr<Link> link, const ListenOptions& options,
                  std::shared_ptr<ProofGuard> guard = nullptr);

  // Waits until a host opened the link (hello, and the key check when the
  // terminal has a key). False when the deadline passed, the link failed, or
  // a stream host was refused (the link is then closed).
  bool Open(Deadline deadline);
  // Serial lines: forget the host; the next one must say hello again.
  void AwaitNewHost() {
    auth_ = Auth::kAwaitingHello;
    channel_.ResetToClear();
  }

  bool ReceiveCommand(Command& command, int32_t timeout_ms) override;
  bool SendReply(uint16_t word, uint32_t value) override;
  bool SendData(std::span<const uint8_t> bytes) override;
  bool SendBlock(std::span<const uint8_t> bytes) override;
  bool ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms) override;
  bool ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms) override;
  void Close() override;

 private:
  enum class Auth { kAwaitingHello, kChallenged, kOpen };

  // The next exchange packet of an opened link; handles the opening packets
  // and the power-on broadcast on the way.
  IoStatus NextExchangePacket(Packet& out, Deadline deadline, const BlockTarget* target = nullptr);
  // Consumes a packet of the opening; false when the link must end.
  bool HandleOpening(const Packet& packet);
  bool Refused();
  bool AnswerHello(const Packet& packet);
  bool CheckResponse(const Packet& packet);
  // Waits until `until`; false when the session was closed meanwhile.
  bool WaitUntil(Clock::time_point until);
  bool SendOpening(PacketKind kind, std::span<const uint8_t> payload);
  bool SendExchange(PacketKind kind, std::span<const uint8_t> payload);
  // Waits out the fault plan's reply delay; false when closed meanwhile.
  bool HoldReply();

  PacketChannel channel_;
  ListenOptions options_;
  Auth auth_ = Auth::kAwaitingHello;
  std::shared_ptr<ProofGuard> guard_;
  Transcript transcript_;
  LinkSecrets secrets_;
  uint32_t opening_tag_ = 0;  // the hello's, carried back by the opening packets
  uint32_t sequence_ = 0;
  // A command that arrived while a data phase of the previous one was awaited.
  std::optional<Packet> pending_;

  std::mutex close_mutex_;
  std::condition_variable closed_cv_;
  bool closed_ = false;
};

}  // namespace tvlink
