/*
 * Turns packet headers and payloads into checksummed bytes, and finds packets again in a stream
 * that arrives in arbitrary pieces. The decoder keeps its undecoded bytes between begin_ and end_
 * of one buffer: a reader fills WriteArea and calls Commit, then Next or BeginDirect takes from
 * the front. Both go through Front, which checks the header and records the whole packet's size in
 * front_size_; Wanted sizes the next read from it. After BeginDirect the caller must fetch the
 * segment's remaining bytes itself and finish with TakeTrailer before decoding goes on.
 */
#include "wire/packet.h"

#include <algorithm>
#include <cstring>

#include "wire/bytes.h"
#include "wire/crc32c.h"

namespace tvlink {

// A kind added to PacketKind must be listed here too, or Front reports its packets as damaged.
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
  // Written out because a reused buffer may hold old bytes here, and the CRC covers them.
  Put16(p + 14, 0);
}

// With an 8-byte prefix and a 100-byte body, length is 108, the CRC goes at offset 124 and the
// packet is 128 bytes.
void EncodePacket(PacketHeader header, std::span<const uint8_t> prefix,
                  std::span<const uint8_t> body, std::vector<uint8_t>& out) {
  const size_t length = prefix.size() + body.size();
  const size_t total = kHeaderSize + length + kTrailerSize;
  out.resize(total);
  uint8_t* p = out.data();
  header.length = static_cast<uint32_t>(length);
  PutHeader(header, p);
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!prefix.empty()) std::memcpy(p + kHeaderSize, prefix.data(), prefix.size());
  if (!body.empty()) std::memcpy(p + kHeaderSize + prefix.size(), body.data(), body.size());
  const size_t covered = kHeaderSize + length;
  Put32(p + covered, Crc32c({p, covered}));
}

namespace {

// The smallest read, and what an idle link's buffer holds.
constexpr size_t kSmallRead = 4096;

}  // namespace

// The span may be larger than asked for, and the next call can move or replace the buffer under
// it.
std::span<uint8_t> PacketDecoder::WriteArea(size_t wanted) {
  if (capacity_ - end_ < wanted) Compact();
  if (capacity_ - end_ < wanted) {
    const size_t grown = std::max(end_ + wanted, kSmallRead);
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(grown);
    // Compact has run by now, so begin_ is 0 and end_ counts exactly the undecoded bytes.
    if (end_ > 0) std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  return {buffer_.get() + end_, capacity_ - end_};
}

size_t PacketDecoder::Wanted() const {
  const size_t buffered = end_ - begin_;
  // For a 100-byte payload front_size_ is 120; with only the header buffered this asks for 104
  // more.
  if (front_size_ > buffered) return front_size_ - buffered;
  // At least 1, so that a read is never offered an empty area.
  return buffered < kSmallRead ? kSmallRead - buffered : 1;
}

void PacketDecoder::Append(std::span<const uint8_t> bytes) {
  auto area = WriteArea(bytes.size());
  if (!bytes.empty()) std::memcpy(area.data(), bytes.data(), bytes.size());
  Commit(bytes.size());
}

void PacketDecoder::Compact() {
  // Only the undecoded rest moves: at most one packet and one read.
  if (begin_ == 0) return;
  if (end_ > begin_) std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
}

void PacketDecoder::Consumed(size_t count) {
  begin_ += count;
  front_size_ = 0;
  // Rewinding an empty buffer frees all of its room without moving a byte.
  if (begin_ == end_) begin_ = end_ = 0;
}

void PacketDecoder::Trim() {
  if (begin_ != end_ || capacity_ <= kSmallRead) return;
  buffer_.reset();
  capacity_ = 0;
  // Nothing is buffered, but a direct segment or a dropped byte can leave
  // both positions past 0: they would point beyond the new buffer.
  begin_ = end_ = 0;
}

PacketDecoder::Result PacketDecoder::Front(PacketHeader& header) {
  const uint8_t* b = buffer_.get();
  for (;;) {
    // Skip to a start pair.
    while (begin_ < end_ && b[begin_] != kStart0) ++begin_;
    // A lone first start byte stays buffered, since its partner may come with the next read.
    if (end_ - begin_ < 2) return Result::kNeedMore;
    if (b[begin_ + 1] != kStart1) {
      ++begin_;
      continue;
    }
    if (end_ - begin_ < kHeaderSize) return Result::kNeedMore;
    const std::span<const uint8_t> head(b + begin_, kHeaderSize);
    const uint32_t length = Get32(head, 8);
    // The limit is checked before front_size_ is set, so a corrupt length cannot make the buffer
    // grow to match it.
    const uint32_t limit = max_payload_ + ((head[3] & kFlagSealed) ? kSealedExtra : 0);
    if (!IsKnownKind(head[2]) || length > limit) {
      ++begin_;
      front_size_ = 0;
      return Result::kDamaged;
    }
    header.kind = static_cast<PacketKind>(head[2]);
    header.flags = head[3];
    header.sequence = Get32(head, 4);
    header.length = length;
    header.link_counter = Get16(head, 12);
    front_size_ = kHeaderSize + length + kTrailerSize;
    return Result::kPacket;
  }
}

PacketDecoder::Result PacketDecoder::Next(Packet& out) {
  PacketHeader header;
  if (const Result r = Front(header); r != Result::kPacket) return r;
  const size_t body = kHeaderSize + header.length;
  if (end_ - begin_ < body + kTrailerSize) return Result::kNeedMore;
  const std::span<const uint8_t> whole(buffer_.get() + begin_, body + kTrailerSize);
  const uint32_t crc = Get32(whole, body);
  // Skipping the check does not shorten the packet: its four trailer bytes are still waited for
  // and consumed.
  const bool unchecked = skip_sealed_crc_ && (header.flags & kFlagSealed);
  if (!unchecked && Crc32c(whole.first(body)) != crc) {
    // Only one byte is given up, because a damaged length may have made this packet span the start
    // of a good one.
    ++begin_;
    front_size_ = 0;
    return Result::kDamaged;
  }
  out.header = header;
  out.payload.assign(whole.begin() + kHeaderSize, whole.begin() + static_cast<ptrdiff_t>(body));
  out.crc = crc;
  // The caller may reuse a Packet that last held a direct segment.
  out.placed = 0;
  Consumed(body + kTrailerSize);
  return Result::kPacket;
}

bool PacketDecoder::BeginDirect(uint32_t sequence, std::span<uint8_t> destination, size_t filled,
                                Direct& out) {
  PacketHeader header;
  if (Front(header) != Result::kPacket) return false;
  const size_t taken = kHeaderSize + kBlockSegmentHeader;
  if (header.kind != PacketKind::kBlock || (header.flags & kFlagSealed) ||
      header.sequence != sequence || header.length <= kBlockSegmentHeader ||
      end_ - begin_ < taken) {
    return false;
  }
  const std::span<const uint8_t> head(buffer_.get() + begin_, end_ - begin_);
  // A length of 1008 means 1000 block bytes; with 324 bytes buffered, 300 are moved below and the
  // caller reads the other 700.
  const uint32_t bytes = header.length - kBlockSegmentHeader;
  if (Get32(head, kHeaderSize) != destination.size() || Get32(head, kHeaderSize + 4) != filled ||
      bytes > destination.size() - filled) {
    return false;  // the assembler refuses it the usual way
  }
  // Stops at the segment's end, so a trailer or later packets already buffered stay in the
  // decoder.
  const uint32_t moved = static_cast<uint32_t>(std::min<size_t>(bytes, head.size() - taken));
  if (moved > 0) std::memcpy(destination.data() + filled, head.data() + taken, moved);
  out.header = header;
  out.bytes = bytes;
  out.moved = moved;
  out.crc = Crc32c(head.first(taken + moved));
  begin_ += taken + moved;
  // Only the CRC field is still expected through the buffer, so Wanted asks for no more than its
  // missing bytes.
  front_size_ = kTrailerSize;
  return true;
}

// Valid only once all the segment's block bytes are in the destination; the next four buffered
// bytes are taken as the CRC unchecked, and the caller compares them.
bool PacketDecoder::TakeTrailer(uint32_t& crc) {
  if (end_ - begin_ < kTrailerSize) return false;
  crc = Get32({buffer_.get() + begin_, kTrailerSize}, 0);
  Consumed(kTrailerSize);
  return true;
}

void PacketDecoder::DropPartial() {
  // The rest stays buffered and is searched again, as a complete packet may follow the false or
  // broken start.
  if (begin_ < end_) ++begin_;
  front_size_ = 0;
}

// Leaves the decoder empty, so the caller owns the only copy of these bytes.
std::vector<uint8_t> PacketDecoder::TakeBuffered() {
  std::vector<uint8_t> rest(buffer_.get() + begin_, buffer_.get() + end_);
  Consumed(end_ - begin_);
  return rest;
}

}  // namespace tvlink
