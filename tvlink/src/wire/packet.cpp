#include "wire/packet.h"

#include <algorithm>
#include <cstring>

#include "wire/bytes.h"
#include "wire/crc32.h"

namespace tvlink {

bool IsKnownKind(uint8_t kind) {
  switch (static_cast<PacketKind>(kind)) {
    case PacketKind::kCommand:
    case PacketKind::kReply:
    case PacketKind::kData:
    case PacketKind::kBlock:
    case PacketKind::kHello:
    case PacketKind::kChallenge:
    case PacketKind::kResponse:
    case PacketKind::kWelcome:
    case PacketKind::kRefused:
    case PacketKind::kPowerOn:
    case PacketKind::kAck:
    case PacketKind::kNak:
    case PacketKind::kRelayRegister:
    case PacketKind::kRelayConnect:
    case PacketKind::kRelayIncoming:
    case PacketKind::kRelayAccept:
    case PacketKind::kRelayResult:
    case PacketKind::kRelayQuery:
    case PacketKind::kRelayChallenge:
    case PacketKind::kRelayProof:
      return true;
  }
  return false;
}

bool IsExchangeKind(PacketKind kind) {
  return kind == PacketKind::kCommand || kind == PacketKind::kReply || kind == PacketKind::kData ||
         kind == PacketKind::kBlock;
}

void PutHeader(const PacketHeader& header, uint8_t* p) {
  p[0] = kStart0;
  p[1] = kStart1;
  p[2] = static_cast<uint8_t>(header.kind);
  p[3] = header.flags;
  Put32(p + 4, header.sequence);
  Put32(p + 8, header.length);
  Put16(p + 12, header.link_counter);
  Put16(p + 14, 0);
}

void EncodePacket(PacketHeader header, std::span<const uint8_t> prefix,
                  std::span<const uint8_t> body, std::vector<uint8_t>& out) {
  const size_t length = prefix.size() + body.size();
  const size_t total = kHeaderSize + length + kTrailerSize;
  out.resize(total);
  uint8_t* p = out.data();
  header.length = static_cast<uint32_t>(length);
  PutHeader(header, p);
  if (!prefix.empty()) std::memcpy(p + kHeaderSize, prefix.data(), prefix.size());
  if (!body.empty()) std::memcpy(p + kHeaderSize + prefix.size(), body.data(), body.size());
  const size_t covered = kHeaderSize + length;
  Put32(p + covered, Crc32({p, covered}));
}

std::span<uint8_t> PacketDecoder::WriteArea(size_t wanted) {
  if (buffer_.size() - end_ < wanted) Compact();
  if (buffer_.size() - end_ < wanted) buffer_.resize(end_ + wanted);
  return {buffer_.data() + end_, buffer_.size() - end_};
}

void PacketDecoder::Append(std::span<const uint8_t> bytes) {
  auto area = WriteArea(bytes.size());
  std::memcpy(area.data(), bytes.data(), bytes.size());
  Commit(bytes.size());
}

void PacketDecoder::Compact() {
  // Only the undecoded rest moves: at most one packet and one read.
  if (begin_ == 0) return;
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
}

PacketDecoder::Result PacketDecoder::Next(Packet& out) {
  for (;;) {
    // Skip to a start pair.
    while (begin_ < end_ && buffer_[begin_] != kStart0) ++begin_;
    if (end_ - begin_ < 2) return Result::kNeedMore;
    if (buffer_[begin_ + 1] != kStart1) {
      ++begin_;
      continue;
    }
    if (end_ - begin_ < kHeaderSize) return Result::kNeedMore;
    const std::span<const uint8_t> head(buffer_.data() + begin_, end_ - begin_);
    const uint32_t length = Get32(head, 8);
    const uint32_t limit = max_payload_ + ((head[3] & kFlagSealed) ? kSealedExtra : 0);
    if (!IsKnownKind(head[2]) || length > limit) {
      ++begin_;
      return Result::kDamaged;
    }
    const size_t body = kHeaderSize + length;
    if (head.size() < body + kTrailerSize) return Result::kNeedMore;
    const uint32_t crc = Get32(head, body);
    const bool unchecked = skip_sealed_crc_ && (head[3] & kFlagSealed);
    if (!unchecked && Crc32(head.first(body)) != crc) {
      ++begin_;
      return Result::kDamaged;
    }
    out.header.kind = static_cast<PacketKind>(head[2]);
    out.header.flags = head[3];
    out.header.sequence = Get32(head, 4);
    out.header.length = length;
    out.header.link_counter = Get16(head, 12);
    out.payload.assign(head.begin() + kHeaderSize, head.begin() + static_cast<ptrdiff_t>(body));
    out.crc = crc;
    begin_ += body + kTrailerSize;
    return Result::kPacket;
  }
}

void PacketDecoder::DropPartial() {
  if (begin_ < end_) ++begin_;
}

std::vector<uint8_t> PacketDecoder::TakeBuffered() {
  std::vector<uint8_t> rest(buffer_.begin() + static_cast<ptrdiff_t>(begin_),
                            buffer_.begin() + static_cast<ptrdiff_t>(end_));
  begin_ = end_ = 0;
  return rest;
}

}  // namespace tvlink
