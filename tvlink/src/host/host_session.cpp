#include "host/host_session.h"

#include <algorithm>

#include "host/settings.h"
#include "host/trace.h"
#include "wire/bytes.h"
#include "wire/exchange.h"
#include "wire/handshake.h"

namespace tvlink {

std::chrono::milliseconds ReceiveWait(int32_t timeout_ms) {
  return timeout_ms > 0 ? std::chrono::milliseconds(timeout_ms) : kDefaultReceiveTimeout;
}

Deadline ReceiveDeadline(int32_t timeout_ms) { return Deadline::In(ReceiveWait(timeout_ms)); }

HostSession::HostSession(std::unique_ptr<Link> link)
    : channel_(std::move(link),
               ChannelOptions{
                   .ack_timeout = SettingMs("TVLINK_SERIAL_ACK_MS", std::chrono::milliseconds(100)),
                   .max_attempts = 8,
                   .gap = std::chrono::milliseconds(50),
                   .observer = TracePacket}) {}

OpenStatus HostSession::Open(uint32_t key, Deadline deadline) {
  Transcript transcript;
  EphemeralKey own;
  if (!RandomBytes(transcript.host_nonce) || !GenerateEphemeral(own)) return OpenStatus::kProtocol;
  transcript.host_public = own.public_key;
  std::vector<uint8_t> hello(4);
  Put32(hello.data(), kProtocolVersion);
  hello.insert(hello.end(), transcript.host_nonce.begin(), transcript.host_nonce.end());
  hello.insert(hello.end(), own.public_key.begin(), own.public_key.end());
  // The terminal's answers carry this tag back in their sequence field: an
  // answer a serial line still holds from an earlier open is not ours.
  const uint32_t tag = Get32(transcript.host_nonce, 0);
  const OpenStatus status = Handshake(key, tag, hello, own, transcript, deadline);
  Wipe(own.secret);
  return status;
}

OpenStatus HostSession::Handshake(uint32_t key, uint32_t tag, std::span<const uint8_t> hello,
                                  const EphemeralKey& own, Transcript& transcript,
                                  Deadline deadline) {
  if (channel_.Send(PacketKind::kHello, tag, hello, deadline) != IoStatus::kOk) {
    return OpenStatus::kNoAnswer;
  }
  LinkSecrets secrets;
  bool challenged = false;
  for (;;) {
    Packet packet;
    const IoStatus s = channel_.Receive(packet, deadline);
    if (s == IoStatus::kDamaged) continue;
    if (s != IoStatus::kOk) return OpenStatus::kNoAnswer;
    if (packet.header.sequence != tag) continue;
    switch (packet.header.kind) {
      case PacketKind::kWelcome:
        if (!challenged) {
          // The terminal says it has no key. A host with a key takes that
          // only when told to: anything that answers first could say so.
          if (!packet.payload.empty()) return OpenStatus::kProtocol;
          return key == 0 || AllowKeyless() ? OpenStatus::kOk : OpenStatus::kKeyRefused;
        }
        // The terminal proves the key in turn; a terminal that cannot is
        // not the terminal.
        if (!SameMac(secrets.terminal_proof, packet.payload)) return OpenStatus::kKeyRefused;
        if (auto sealer =
                PacketSealer::Create(secrets.host_to_terminal, secrets.terminal_to_host)) {
          channel_.StartSealing(std::move(sealer));
          return OpenStatus::kOk;
        }
        return OpenStatus::kProtocol;
      case PacketKind::kChallenge: {
        if (challenged) break;
        if (key == 0) return OpenStatus::kKeyRefused;  // we have no key to answer with
        if (packet.payload.size() != kChallengePayload) return OpenStatus::kProtocol;
        std::copy_n(packet.payload.begin(), kNonceBytes, transcript.terminal_nonce.begin());
        std::copy_n(packet.payload.begin() + kNonceBytes, kX25519Bytes,
                    transcript.terminal_public.begin());
        X25519Key shared;
        const bool agreed = AgreeX25519(own.secret, transcript.terminal_public, shared);
        const bool derived = agreed && DeriveLinkSecrets(key, shared, transcript, secrets);
        Wipe(shared);
        if (!derived) return OpenStatus::kProtocol;
        if (channel_.Send(PacketKind::kResponse, tag, secrets.host_proof, deadline) !=
            IoStatus::kOk) {
          return OpenStatus::kNoAnswer;
        }
        challenged = true;
        break;
      }
      case PacketKind::kRefused:
        if (packet.payload.size() == 4 &&
            Get32(packet.payload, 0) == static_cast<uint32_t>(RefusedReason::kKey)) {
          return OpenStatus::kKeyRefused;
        }
        return OpenStatus::kProtocol;
      default:
        break;
    }
  }
}

bool HostSession::SendCommand(uint16_t code, uint16_t sub_code, uint32_t parameter,
                              int32_t timeout_ms) {
  sequence_ = next_sequence_++;
  if (next_sequence_ == 0) next_sequence_ = 1;
  return channel_.Send(PacketKind::kCommand, sequence_, PackCommand(code, sub_code, parameter),
                       ReceiveDeadline(timeout_ms)) == IoStatus::kOk;
}

IoStatus HostSession::NextAnswer(Packet& out, Deadline deadline, const BlockTarget* target) {
  if (sequence_ == 0) return IoStatus::kError;  // nothing was asked
  for (;;) {
    const IoStatus s = channel_.Receive(out, deadline, target);
    if (s != IoStatus::kOk) return s;
    if (!IsExchangeKind(out.header.kind)) continue;
    if (out.header.sequence != sequence_) continue;  // late answer to an earlier command
    return IoStatus::kOk;
  }
}

bool HostSession::ReceiveReply(uint16_t& word, uint32_t& value, int32_t timeout_ms) {
  Packet packet;
  if (NextAnswer(packet, ReceiveDeadline(timeout_ms)) != IoStatus::kOk) return false;
  if (packet.header.kind != PacketKind::kReply) return false;
  return UnpackReply(packet.payload, word, value);
}

bool HostSession::SendData(std::span<const uint8_t> bytes) {
  if (sequence_ == 0 || bytes.size() > kMaxDataBytes) return false;
  return channel_.Send(PacketKind::kData, sequence_, bytes, Deadline::In(SendTimeout())) ==
         IoStatus::kOk;
}

bool HostSession::ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms) {
  Packet packet;
  if (NextAnswer(packet, ReceiveDeadline(timeout_ms)) != IoStatus::kOk) return false;
  if (packet.header.kind != PacketKind::kData || packet.payload.size() != bytes.size())
    return false;
  std::copy(packet.payload.begin(), packet.payload.end(), bytes.begin());
  return true;
}

bool HostSession::SendBlock(std::span<const uint8_t> bytes) {
  if (sequence_ == 0) return false;
  return tvlink::SendBlock(channel_, sequence_, bytes, Deadline::In(SendTimeout())) ==
         IoStatus::kOk;
}

bool HostSession::ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms) {
  // The time-out bounds each wait for the next segment (on stream links,
  // for the next bytes, and the whole block gets one time-out per 64 KiB),
  // so a long block that keeps arriving is not cut off, while a silent peer
  // or one that sends a byte now and then still fails it. Stream links read
  // the bytes straight into `bytes`.
  BlockAssembler assembler(bytes, ReceiveWait(timeout_ms));
  Packet packet;  // one for every segment: its payload buffer is reused
  for (;;) {
    const BlockTarget target = assembler.Target(sequence_);
    if (NextAnswer(packet, ReceiveDeadline(timeout_ms), &target) != IoStatus::kOk) return false;
    if (packet.header.kind != PacketKind::kBlock) return false;
    switch (assembler.Add(packet)) {
      case BlockAssembler::Step::kDone:
        return true;
      case BlockAssembler::Step::kMore:
        break;
      default:
        return false;
    }
  }
}

bool HostSession::SendPowerOn() {
  return channel_.Send(PacketKind::kPowerOn, 0, {}, Deadline::In(SendTimeout())) == IoStatus::kOk;
}

}  // namespace tvlink
