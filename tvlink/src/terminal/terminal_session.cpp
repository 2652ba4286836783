#include "terminal/terminal_session.h"

#include <algorithm>
#include <chrono>

#include "terminal/fault_link.h"
#include "wire/bytes.h"
#include "wire/exchange.h"

namespace tvlink {
namespace {

// Sends carry no time-out of their own in the interface; a host that stops
// reading must still not hold the terminal for ever.
constexpr auto kSendTimeout = std::chrono::seconds(10);

PacketChannel MakeChannel(std::unique_ptr<Link> link, const FaultPlan& faults) {
  ChannelOptions options;
  // A serial line carries one host at a time: a new one's hello ends the
  // sealed session of the one before.
  options.clear_hello_starts_over = !link->Traits().reliable;
  return PacketChannel(WithFaults(std::move(link), faults), std::move(options));
}

}  // namespace

std::shared_ptr<ProofGuard> MakeProofGuard(const ListenOptions& options) {
  // Negative delays from the options count as 0, which means no wait.
  return std::make_shared<ProofGuard>(
      std::chrono::milliseconds(std::max(options.wrong_proof_delay_ms, 0)),
      std::chrono::milliseconds(std::max(options.wrong_proof_longest_ms, 0)), options.log);
}

TerminalSession::TerminalSession(std::unique_ptr<Link> link, const ListenOptions& options,
                                 std::shared_ptr<ProofGuard> guard)
    : channel_(MakeChannel(std::move(link), options.faults)),
      options_(options),
      guard_(guard ? std::move(guard) : MakeProofGuard(options)) {}

bool TerminalSession::Open(Deadline deadline) {
  while (auth_ != Auth::kOpen) {
    Packet packet;
    const IoStatus s = channel_.Receive(packet, deadline);
    // A damaged packet is skipped, but the deadline stays the same, so a noisy line cannot stretch
    // the opening.
    if (s == IoStatus::kDamaged) continue;
    if (s != IoStatus::kOk) return false;
    if (!HandleOpening(packet)) return false;
  }
  return true;
}

bool TerminalSession::HandleOpening(const Packet& packet) {
  switch (packet.header.kind) {
    case PacketKind::kHello:
      return AnswerHello(packet);
    case PacketKind::kResponse:
      // A response counts only while a challenge is out and only with the tag of the latest hello.
      // A late answer to an earlier hello is dropped here and does not count as a wrong proof.
      if (auth_ != Auth::kChallenged || packet.header.sequence != opening_tag_) return true;
      return CheckResponse(packet);
    case PacketKind::kPowerOn:
      if (options_.on_power_on) options_.on_power_on();
      return true;
    default:
      return true;  // anything else before the link is open is ignored
  }
}

bool TerminalSession::AnswerHello(const Packet& packet) {
  // A new host (serial lines: the line carries one at a time).
  channel_.ResetToClear();
  opening_tag_ = packet.header.sequence;
  // A command kept from the previous host must not be delivered to the new one.
  pending_.reset();
  sequence_ = 0;
  // The exact size is checked before the copies below read at fixed offsets: version at 0, nonce
  // at 4, public key right after the nonce.
  if (packet.payload.size() != kHelloPayload || Get32(packet.payload, 0) != kProtocolVersion) {
    uint8_t reason[4];
    Put32(reason, static_cast<uint32_t>(RefusedReason::kVersion));
    SendOpening(PacketKind::kRefused, reason);
    return Refused();
  }
  // Without a key there is no challenge: the hello alone opens the link, and its packets are not
  // sealed.
  if (options_.key == 0) {
    auth_ = Auth::kOpen;
    return SendOpening(PacketKind::kWelcome, {});
  }
  std::copy_n(packet.payload.begin() + 4, kNonceBytes, transcript_.host_nonce.begin());
  std::copy_n(packet.payload.begin() + 4 + kNonceBytes, kX25519Bytes,
              transcript_.host_public.begin());
  EphemeralKey own;
  X25519Key shared;
  // The chain stops at the first step that fails, so a shared key is agreed only from a nonce and
  // key pair that were really made.
  const bool ready = RandomBytes(transcript_.terminal_nonce) && GenerateEphemeral(own) &&
                     AgreeX25519(own.secret, transcript_.host_public, shared);
  transcript_.terminal_public = own.public_key;
  const bool derived = ready && DeriveLinkSecrets(options_.key, shared, transcript_, secrets_);
  // Wiped before the branch on derived, so the private and shared keys are cleared on failure too.
  Wipe(own.secret);
  Wipe(shared);
  if (!derived) {
    // A low-order public key, or the crypto library failed: not a host of ours.
    uint8_t reason[4];
    Put32(reason, static_cast<uint32_t>(RefusedReason::kVersion));
    SendOpening(PacketKind::kRefused, reason);
    return Refused();
  }
  uint8_t challenge[kChallengePayload];
  std::copy(transcript_.terminal_nonce.begin(), transcript_.terminal_nonce.end(), challenge);
  std::copy(own.public_key.begin(), own.public_key.end(), challenge + kNonceBytes);
  auth_ = Auth::kChallenged;
  return SendOpening(PacketKind::kChallenge, challenge);
}

bool TerminalSession::CheckResponse(const Packet& packet) {
  bool right = false;
  if (options_.faults.accept_any_proof) {
    right = true;  // the impostor: it cannot check, and says welcome anyway
  } else {
    // The wait comes before the comparison, so the host learns nothing about its proof until its
    // slot. A session closed during the wait gives up without recording an outcome.
    if (!WaitUntil(guard_->Reserve())) return false;
    right = SameMac(secrets_.host_proof, packet.payload);
    guard_->Record(right);
  }
  if (!right) {
    uint8_t reason[4];
    Put32(reason, static_cast<uint32_t>(RefusedReason::kKey));
    SendOpening(PacketKind::kRefused, reason);
    return Refused();
  }
  auto sealer = PacketSealer::Create(secrets_.terminal_to_host, secrets_.host_to_terminal);
  // The welcome goes out before StartSealing and so travels unsealed, carrying the terminal's own
  // proof. The secrets are cleared only afterwards, since both the sealer and this payload are
  // made from them.
  const bool welcomed = sealer && SendOpening(PacketKind::kWelcome, secrets_.terminal_proof);
  secrets_.Clear();
  if (!welcomed) return false;
  channel_.StartSealing(std::move(sealer));
  auth_ = Auth::kOpen;
  return true;
}

bool TerminalSession::WaitUntil(Clock::time_point until) {
  std::unique_lock lock(close_mutex_);
  // The condition is tested before sleeping, so a session that is already closed returns at once,
  // as does a slot in the past.
  closed_cv_.wait_until(lock, until, [&] { return closed_; });
  return !closed_;
}

// The result tells the receive loop whether to go on: true on a serial line, false once a stream
// link has been closed.
bool TerminalSession::Refused() {
  auth_ = Auth::kAwaitingHello;
  // A stream host is hung up on; a serial line waits for the next hello.
  if (!channel_.Traits().reliable) return true;
  Close();
  return false;
}

IoStatus TerminalSession::NextExchangePacket(Packet& out, Deadline deadline,
                                             const BlockTarget* target) {
  for (;;) {
    const IoStatus s = channel_.Receive(out, deadline, target);
    if (s == IoStatus::kDamaged) continue;  // the host times out and asks again
    if (s != IoStatus::kOk) return s;
    if (IsExchangeKind(out.header.kind)) {
      // Exchange packets that arrive before the link is open are dropped without an answer.
      if (auth_ == Auth::kOpen) return IoStatus::kOk;
      continue;
    }
    if (!HandleOpening(out)) return IoStatus::kClosed;
  }
}

bool TerminalSession::ReceiveCommand(Command& command, int32_t timeout_ms) {
  const Deadline deadline = Deadline::FromTimeout(timeout_ms);
  for (;;) {
    Packet packet;
    // A command set aside by ReceiveData or ReceiveBlock is delivered first, without touching the
    // channel, so it is returned even with a time-out of 0.
    if (pending_) {
      packet = std::move(*pending_);
      pending_.reset();
    } else if (NextExchangePacket(packet, deadline) != IoStatus::kOk) {
      return false;
    }
    // Data and blocks of an exchange the host gave up on are dropped here.
    if (packet.header.kind != PacketKind::kCommand) continue;
    if (!UnpackCommand(packet.payload, command.code, command.sub_code, command.parameter)) continue;
    // Replies, data and blocks sent from now on carry this number, and incoming data must match
    // it.
    sequence_ = packet.header.sequence;
    return true;
  }
}

bool TerminalSession::ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms) {
  const Deadline deadline = Deadline::FromTimeout(timeout_ms);
  for (;;) {
    Packet packet;
    if (NextExchangePacket(packet, deadline) != IoStatus::kOk) return false;
    if (packet.header.kind == PacketKind::kCommand) {
      // Kept for the next ReceiveCommand; otherwise the host's new command would be lost with the
      // abandoned data phase.
      pending_ = std::move(packet);  // the host moved on to a new command
      return false;
    }
    // Left over from an earlier exchange: skip it and keep waiting within the same deadline.
    if (packet.header.sequence != sequence_) continue;
    if (packet.header.kind != PacketKind::kData || packet.payload.size() != bytes.size())
      return false;
    std::copy(packet.payload.begin(), packet.payload.end(), bytes.begin());
    return true;
  }
}

bool TerminalSession::ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms) {
  BlockAssembler assembler(bytes, std::chrono::milliseconds(timeout_ms < 0 ? -1 : timeout_ms));
  Deadline deadline = Deadline::FromTimeout(timeout_ms);
  Packet packet;  // one for every segment: its payload buffer is reused
  for (;;) {
    // Stream links read the segments' bytes straight into `bytes`.
    const BlockTarget target = assembler.Target(sequence_);
    if (NextExchangePacket(packet, deadline, &target) != IoStatus::kOk) return false;
    if (packet.header.kind == PacketKind::kCommand) {
      pending_ = std::move(packet);
      return false;
    }
    if (packet.header.sequence != sequence_) continue;
    if (packet.header.kind != PacketKind::kBlock) return false;
    switch (assembler.Add(packet)) {
      case BlockAssembler::Step::kDone:
        return true;
      case BlockAssembler::Step::kMore:
        // The time-out bounds each wait for the next segment.
        deadline = Deadline::FromTimeout(timeout_ms);
        break;
      default:
        return false;
    }
  }
}

bool TerminalSession::SendReply(uint16_t word, uint32_t value) {
  // Only replies are held back by the fault plan; data and blocks go out at once.
  if (!HoldReply()) return false;
  return SendExchange(PacketKind::kReply, PackReply(word, value));
}

bool TerminalSession::SendData(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxDataBytes) return false;
  return SendExchange(PacketKind::kData, bytes);
}

bool TerminalSession::SendBlock(std::span<const uint8_t> bytes) {
  if (auth_ != Auth::kOpen) return false;
  return tvlink::SendBlock(channel_, sequence_, bytes, Deadline::In(kSendTimeout)) == IoStatus::kOk;
}

bool TerminalSession::SendExchange(PacketKind kind, std::span<const uint8_t> payload) {
  if (auth_ != Auth::kOpen) return false;
  return channel_.Send(kind, sequence_, payload, Deadline::In(kSendTimeout)) == IoStatus::kOk;
}

// Opening packets carry the hello's tag instead of sequence_, so the host can match them to the
// hello it sent.
bool TerminalSession::SendOpening(PacketKind kind, std::span<const uint8_t> payload) {
  return channel_.Send(kind, opening_tag_, payload, Deadline::In(kSendTimeout)) == IoStatus::kOk;
}

bool TerminalSession::HoldReply() {
  std::unique_lock lock(close_mutex_);
  if (options_.faults.reply_delay_ms > 0) {
    // The wait releases close_mutex_, so Close can get in and cut the delay short.
    closed_cv_.wait_for(lock, std::chrono::milliseconds(options_.faults.reply_delay_ms),
                        [&] { return closed_; });
  }
  return !closed_;
}

void TerminalSession::Close() {
  {
    std::lock_guard lock(close_mutex_);
    // Set under the mutex so that a waiter cannot test the flag, miss the notification and then
    // sleep through its whole time.
    closed_ = true;
  }
  closed_cv_.notify_all();
  channel_.Shutdown();
}

}  // namespace tvlink
