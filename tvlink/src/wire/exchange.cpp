#include "wire/exchange.h"

#include <algorithm>

#include "wire/bytes.h"

namespace tvlink {

std::array<uint8_t, kCommandPayload> PackCommand(uint16_t code, uint16_t sub_code,
                                                 uint32_t parameter) {
  std::array<uint8_t, kCommandPayload> p{};
  Put16(p.data(), code);
  Put16(p.data() + 2, sub_code);
  Put32(p.data() + 4, parameter);
  return p;
}

bool UnpackCommand(std::span<const uint8_t> payload, uint16_t& code, uint16_t& sub_code,
                   uint32_t& parameter) {
  // Any other size is refused before the outputs are touched, so they keep their old values.
  if (payload.size() != kCommandPayload) return false;
  code = Get16(payload, 0);
  sub_code = Get16(payload, 2);
  parameter = Get32(payload, 4);
  return true;
}

std::array<uint8_t, kReplyPayload> PackReply(uint16_t word, uint32_t value) {
  std::array<uint8_t, kReplyPayload> p{};
  Put16(p.data(), word);
  Put32(p.data() + 4, value);
  return p;
}

bool UnpackReply(std::span<const uint8_t> payload, uint16_t& word, uint32_t& value) {
  if (payload.size() != kReplyPayload) return false;
  word = Get16(payload, 0);
  value = Get32(payload, 4);
  return true;
}

IoStatus SendBlock(PacketChannel& channel, uint32_t sequence, std::span<const uint8_t> data,
                   Deadline deadline) {
  // The lower bound of 1 keeps the loop moving. With 1 MiB segments a 2,500,000-byte block goes
  // out at offsets 0, 1048576 and 2097152, the last with 402,848 bytes.
  const size_t segment = std::clamp<size_t>(channel.Traits().segment_bytes, 1, kStreamSegmentBytes);
  size_t offset = 0;
  IoStatus s = IoStatus::kOk;
  // The body runs once even for empty data, so an empty block still sends one flagged segment.
  do {
    const size_t n = std::min(segment, data.size() - offset);
    std::array<uint8_t, kBlockSegmentHeader> head{};
    Put32(head.data(), static_cast<uint32_t>(data.size()));
    Put32(head.data() + 4, static_cast<uint32_t>(offset));
    const bool last = offset + n == data.size();
    s = channel.Send(PacketKind::kBlock, sequence, head, data.subspan(offset, n), deadline,
                     last ? kFlagLastSegment : 0);
    offset += n;
  } while (s == IoStatus::kOk && offset < data.size());
  channel.ReleaseLargeBuffers();
  return s;
}

Deadline BlockDeadline(size_t bytes, std::chrono::milliseconds wait) {
  if (wait.count() < 0) return Deadline::Never();
  const size_t pieces =
      std::max<size_t>(1, (bytes + kBlockBytesPerTimeout - 1) / kBlockBytesPerTimeout);
  return Deadline::In(wait * static_cast<int64_t>(pieces));
}

BlockAssembler::Step BlockAssembler::Add(const Packet& segment) {
  const std::span<const uint8_t> p = segment.payload;
  if (p.size() < kBlockSegmentHeader) return Step::kMalformed;
  const uint32_t total = Get32(p, 0);
  const uint32_t offset = Get32(p, 4);
  const auto bytes = p.subspan(kBlockSegmentHeader);
  // Placed: the channel already wrote the bytes at filled_.
  const size_t count = segment.placed > 0 ? segment.placed : bytes.size();
  if (total != destination_.size()) return Step::kWrongSize;
  // filled_ never exceeds the buffer's size, so the subtraction cannot wrap.
  if (offset != filled_ || count > destination_.size() - filled_) return Step::kMalformed;
  if (segment.placed > 0 && !bytes.empty()) return Step::kMalformed;
  const bool last = (segment.header.flags & kFlagLastSegment) != 0;
  // A segment that adds nothing and is not the last one makes no progress;
  // a stream of them would hold the receive past its time-out.
  if (count == 0 && !last) return Step::kMalformed;
  // For a placed segment the span is empty and nothing is copied; only the count moves filled_.
  std::copy(bytes.begin(), bytes.end(), destination_.begin() + static_cast<ptrdiff_t>(filled_));
  filled_ += count;
  // The flag and the full buffer must coincide: a flag too early or a full buffer without it is
  // malformed.
  if (last != (filled_ == destination_.size())) return Step::kMalformed;
  return last ? Step::kDone : Step::kMore;
}

}  // namespace tvlink
