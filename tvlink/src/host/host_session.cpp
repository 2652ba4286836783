#include "host_session.h"

#include <algorithm>

#include "settings.h"
#include "trace.h"
#include "wire/bytes.h"
#include "wire/exchange.h"
#include "wire/handshake.h"

namespace tvlink {

Deadline ReceiveDeadline(int32_t timeout_ms) {
  return Deadline::In(timeout_ms > 0 ? std::chrono::milliseconds(timeout_ms)
                                     : kDefaultReceiveTimeout);
}

HostSession::HostSession(std::unique_ptr<Link> link)
    : channel_(std::move(link),
               ChannelOptions{
                   .ack_timeout = SettingMs("TVLINK_SERIAL_ACK_MS", std::chrono::milliseconds(100)),
                   .max_attempts = 8,
                   .gap = std::chrono::milliseconds(50),
                   .observer = TraceFrame}) {}

OpenStatus HostSession::Open(uint32_t key, Deadline deadline) {
  HostNonce host_nonce{};
  if (!RandomBytes(host_nonce)) return OpenStatus::kProtocol;
  std::vector<uint8_t> hello(4);
  Put32(hello.data(), kProtocolVersion);
  hello.insert(hello.end(), host_nonce.begin(), host_nonce.end());
  // The terminal's answers carry this tag back in their sequence field: an
  // answer a serial line still holds from an earlier open is not ours.
  const uint32_t tag = Get32(host_nonce, 0);
  if (channel_.Send(FrameKind::kHello, tag, hello, deadline) != IoStatus::kOk) {
    return OpenStatus::kNoAnswer;
  }
  for (;;) {
    Frame frame;
    const IoStatus s = channel_.Receive(frame, deadline);
    if (s == IoStatus::kDamaged) continue;
    if (s != IoStatus::kOk) return OpenStatus::kNoAnswer;
    if (frame.header.sequence != tag) continue;
    switch (frame.header.kind) {
      case FrameKind::kWelcome:
        return OpenStatus::kOk;
      case FrameKind::kChallenge: {
        if (key == 0) return OpenStatus::kKeyRefused;  // we have no key to answer with
        if (frame.payload.size() != kTerminalNonceBytes) return OpenStatus::kProtocol;
        TerminalNonce terminal_nonce;
        std::copy(frame.payload.begin(), frame.payload.end(), terminal_nonce.begin());
        Mac proof;
        if (!KeyProof(key, host_nonce, terminal_nonce, proof)) return OpenStatus::kProtocol;
        if (channel_.Send(FrameKind::kResponse, tag, proof, deadline) != IoStatus::kOk) {
          return OpenStatus::kNoAnswer;
        }
        break;
      }
      case FrameKind::kRefused:
        if (frame.payload.size() == 4 &&
            Get32(frame.payload, 0) == static_cast<uint32_t>(RefusedReason::kKey)) {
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
  return channel_.Send(FrameKind::kCommand, sequence_, PackCommand(code, sub_code, parameter),
                       ReceiveDeadline(timeout_ms)) == IoStatus::kOk;
}

IoStatus HostSession::NextAnswer(Frame& out, Deadline deadline) {
  if (sequence_ == 0) return IoStatus::kError;  // nothing was asked
  for (;;) {
    const IoStatus s = channel_.Receive(out, deadline);
    if (s != IoStatus::kOk) return s;
    if (!IsExchangeKind(out.header.kind)) continue;
    if (out.header.sequence != sequence_) continue;  // late answer to an earlier command
    return IoStatus::kOk;
  }
}

bool HostSession::ReceiveReply(uint16_t& word, uint32_t& value, int32_t timeout_ms) {
  Frame frame;
  if (NextAnswer(frame, ReceiveDeadline(timeout_ms)) != IoStatus::kOk) return false;
  if (frame.header.kind != FrameKind::kReply) return false;
  return UnpackReply(frame.payload, word, value);
}

bool HostSession::SendData(std::span<const uint8_t> bytes) {
  if (sequence_ == 0 || bytes.size() > kMaxDataBytes) return false;
  return channel_.Send(FrameKind::kData, sequence_, bytes, Deadline::In(SendTimeout())) ==
         IoStatus::kOk;
}

bool HostSession::ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms) {
  Frame frame;
  if (NextAnswer(frame, ReceiveDeadline(timeout_ms)) != IoStatus::kOk) return false;
  if (frame.header.kind != FrameKind::kData || frame.payload.size() != bytes.size()) return false;
  std::copy(frame.payload.begin(), frame.payload.end(), bytes.begin());
  return true;
}

bool HostSession::SendBlock(std::span<const uint8_t> bytes) {
  if (sequence_ == 0) return false;
  return tvlink::SendBlock(channel_, sequence_, bytes, Deadline::In(SendTimeout())) ==
         IoStatus::kOk;
}

bool HostSession::ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms) {
  BlockAssembler assembler(bytes);
  for (;;) {
    Frame frame;
    // The time-out bounds each wait for the next segment, so a long block
    // that keeps arriving is never cut off, and a silent peer still fails it.
    if (NextAnswer(frame, ReceiveDeadline(timeout_ms)) != IoStatus::kOk) return false;
    if (frame.header.kind != FrameKind::kBlock) return false;
    switch (assembler.Add(frame)) {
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
  return channel_.Send(FrameKind::kPowerOn, 0, {}, Deadline::In(SendTimeout())) == IoStatus::kOk;
}

}  // namespace tvlink
