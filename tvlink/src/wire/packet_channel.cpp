#include "wire/packet_channel.h"

#include <algorithm>
#include <cstring>

#include "wire/bytes.h"
#include "wire/crc32c.h"

namespace tvlink {
namespace {

Deadline WaitFor(const BlockTarget& target) {
  const Deadline wait = target.wait.count() < 0 ? Deadline::Never() : Deadline::In(target.wait);
  return wait.Earlier(target.until);
}

// The largest payload a link of these traits carries: its block segments,
// and a data phase whole.
uint32_t MaxPayloadFor(const LinkTraits& traits) {
  return std::max(traits.segment_bytes, kMaxSegmentBytes) + kBlockSegmentHeader;
}

}  // namespace

PacketChannel::PacketChannel(std::unique_ptr<Link> link, ChannelOptions options)
    : link_(std::move(link)),
      options_(std::move(options)),
      traits_(link_->Traits()),
      decoder_(MaxPayloadFor(traits_)) {
  decoder_.SkipSealedCrc(traits_.reliable);
}

IoStatus PacketChannel::Send(PacketKind kind, uint32_t sequence, std::span<const uint8_t> prefix,
                             std::span<const uint8_t> body, Deadline deadline, uint8_t flags) {
  PacketHeader header{kind, flags, sequence, static_cast<uint32_t>(prefix.size() + body.size()), 0};
  if (traits_.reliable) {
    IoStatus s;
    if (seal_ == Seal::kClear && prefix.size() <= kBlockSegmentHeader) {
      s = SendGathered(header, prefix, body, deadline);
    } else {
      if (const IoStatus e = Encode(header, prefix, body); e != IoStatus::kOk) return e;
      s = link_->Write(encoded_, deadline);
    }
    if (s == IoStatus::kOk) Observe(Direction::kSent, header);
    return s;
  }
  if (++tx_counter_ == 0) tx_counter_ = 1;  // 0 means "none" to the receiver
  header.link_counter = tx_counter_;
  if (const IoStatus e = Encode(header, prefix, body); e != IoStatus::kOk) return e;
  for (int attempt = 0; attempt < options_.max_attempts; ++attempt) {
    const IoStatus s = link_->Write(encoded_, deadline);
    if (s != IoStatus::kOk) return s;
    const IoStatus a = AwaitAck(tx_counter_, deadline.Earlier(Deadline::In(options_.ack_timeout)));
    if (a == IoStatus::kOk) {
      Observe(Direction::kSent, header);
      return a;
    }
    if (a != IoStatus::kTimeout && a != IoStatus::kDamaged) return a;
    if (deadline.Passed()) return IoStatus::kTimeout;
  }
  return IoStatus::kTimeout;
}

void PacketChannel::ReleaseLargeBuffers() {
  decoder_.Trim();
  if (encoded_.capacity() > kMaxSegmentBytes) std::vector<uint8_t>().swap(encoded_);
}

IoStatus PacketChannel::SendGathered(const PacketHeader& header, std::span<const uint8_t> prefix,
                                     std::span<const uint8_t> body, Deadline deadline) {
  uint8_t head[kHeaderSize + kBlockSegmentHeader];
  PutHeader(header, head);
  if (!prefix.empty()) std::memcpy(head + kHeaderSize, prefix.data(), prefix.size());
  const std::span<const uint8_t> front(head, kHeaderSize + prefix.size());
  uint8_t trailer[kTrailerSize];
  Put32(trailer, Crc32c(body, Crc32c(front)));
  const std::span<const uint8_t> pieces[] = {front, body, {trailer, kTrailerSize}};
  return link_->WritePieces(pieces, deadline);
}

IoStatus PacketChannel::Encode(PacketHeader header, std::span<const uint8_t> prefix,
                               std::span<const uint8_t> body) {
  switch (seal_) {
    case Seal::kClear:
      EncodePacket(header, prefix, body, encoded_);
      return IoStatus::kOk;
    case Seal::kSealed:
      // Serial lines keep the CRC: it lets a packet damaged by noise be sent
      // again instead of failing the link.
      if (sealer_->Seal(header, prefix, body, !traits_.reliable, encoded_)) return IoStatus::kOk;
      return Fail();
    case Seal::kFailed:
      break;
  }
  return IoStatus::kError;  // never clear on a link that was sealed
}

IoStatus PacketChannel::Receive(Packet& out, Deadline deadline, const BlockTarget* target) {
  const IoStatus s = ReceivePacket(out, deadline, target);
  // Between blocks and after a block's last segment the read buffer shrinks
  // back to a small one.
  if (s != IoStatus::kOk || out.header.kind != PacketKind::kBlock ||
      (out.header.flags & kFlagLastSegment)) {
    decoder_.Trim();
  }
  return s;
}

IoStatus PacketChannel::ReceivePacket(Packet& out, Deadline deadline, const BlockTarget* target) {
  if (traits_.reliable) {
    for (;;) {
      const IoStatus s = ReadPacket(out, deadline, target);
      // A damaged packet on a sealed stream: the peer's packet numbers and
      // ours can no longer agree.
      if (s == IoStatus::kDamaged && seal_ != Seal::kClear) return Fail();
      if (s != IoStatus::kOk) return s;
      const IoStatus u = Unseal(out);
      if (u == IoStatus::kDamaged) continue;
      if (u != IoStatus::kOk) return u;
      Observe(Direction::kReceived, out.header);
      return IoStatus::kOk;
    }
  }
  for (;;) {
    if (!inbound_.empty()) {
      out = std::move(inbound_.front());
      inbound_.pop_front();
      const IoStatus u = Unseal(out);
      if (u == IoStatus::kDamaged) continue;
      if (u != IoStatus::kOk) return u;
      Observe(Direction::kReceived, out.header);
      return IoStatus::kOk;
    }
    Packet packet;
    const IoStatus s = ReadPacket(packet, deadline);
    if (s == IoStatus::kDamaged) {
      SendControl(PacketKind::kNak, 0);
      continue;
    }
    if (s != IoStatus::kOk) return s;
    if (packet.header.kind == PacketKind::kAck || packet.header.kind == PacketKind::kNak) continue;
    AcceptInbound(packet);
  }
}

IoStatus PacketChannel::Unseal(Packet& packet) {
  const bool sealed = (packet.header.flags & kFlagSealed) != 0;
  const bool new_host =
      !sealed && packet.header.kind == PacketKind::kHello && options_.clear_hello_starts_over;
  switch (seal_) {
    case Seal::kClear:
      // A sealed packet before this link's keys: left over from an earlier
      // host's session on a serial line.
      return sealed ? IoStatus::kDamaged : IoStatus::kOk;
    case Seal::kSealed:
      if (sealed) return sealer_->Open(packet) ? IoStatus::kOk : Fail();
      return new_host ? IoStatus::kOk : Fail();
    case Seal::kFailed:
      if (new_host) return IoStatus::kOk;
      return options_.clear_hello_starts_over ? IoStatus::kDamaged : IoStatus::kError;
  }
  return IoStatus::kError;
}

IoStatus PacketChannel::Fail() {
  seal_ = Seal::kFailed;
  sealer_.reset();
  if (traits_.reliable) link_->Shutdown();
  return IoStatus::kError;
}

IoStatus PacketChannel::ReadPacket(Packet& out, Deadline deadline, const BlockTarget* target) {
  const bool direct = target != nullptr && traits_.reliable && seal_ == Seal::kClear;
  for (;;) {
    if (target != nullptr) {
      // Bytes that keep coming do not stretch the block's deadline.
      if (target->until.Passed()) return IoStatus::kTimeout;
      deadline = WaitFor(*target);
    }
    PacketDecoder::Direct segment;
    if (direct &&
        decoder_.BeginDirect(target->sequence, target->destination, target->filled, segment)) {
      return ReadDirect(segment, out, *target);
    }
    switch (decoder_.Next(out)) {
      case PacketDecoder::Result::kPacket:
        return IoStatus::kOk;
      case PacketDecoder::Result::kDamaged:
        return IoStatus::kDamaged;
      case PacketDecoder::Result::kNeedMore:
        break;
    }
    const bool partial = !traits_.reliable && decoder_.HasPartial();
    const Deadline until = partial ? deadline.Earlier(Deadline::In(options_.gap)) : deadline;
    const IoStatus s = ReadMore(until);
    if (s == IoStatus::kTimeout && partial && !deadline.Passed()) {
      decoder_.DropPartial();
      return IoStatus::kDamaged;
    }
    if (s != IoStatus::kOk) return s;
  }
}

IoStatus PacketChannel::ReadMore(Deadline until) {
  auto area = decoder_.WriteArea(decoder_.Wanted());
  size_t got = 0;
  const IoStatus s = link_->Read(area, got, until);
  if (s == IoStatus::kOk) decoder_.Commit(got);
  return s;
}

IoStatus PacketChannel::ReadDirect(PacketDecoder::Direct& segment, Packet& out,
                                   const BlockTarget& target) {
  uint8_t* at = target.destination.data() + target.filled;
  uint32_t crc = segment.crc;
  // The bytes straight into the destination; what follows them (the CRC
  // field, the next packets) spills into the decoder's buffer.
  for (size_t done = segment.moved; done < segment.bytes;) {
    if (target.until.Passed()) return IoStatus::kTimeout;
    const std::span<uint8_t> rest(at + done, segment.bytes - done);
    const auto spill = decoder_.WriteArea(kTrailerSize);
    size_t got = 0;
    const IoStatus s = link_->ReadSpill(rest, spill, got, WaitFor(target));
    if (s != IoStatus::kOk) return s;
    const size_t placed = std::min(got, rest.size());
    crc = Crc32c(rest.first(placed), crc);
    decoder_.Commit(got - placed);
    done += placed;
  }
  uint32_t sent_crc = 0;
  while (!decoder_.TakeTrailer(sent_crc)) {
    if (target.until.Passed()) return IoStatus::kTimeout;
    if (const IoStatus s = ReadMore(WaitFor(target)); s != IoStatus::kOk) return s;
  }
  // The bytes are in the destination already; a segment that does not
  // check out fails the block (a stream does not damage bytes: only a
  // faulty peer sends one).
  if (sent_crc != crc) return IoStatus::kDamaged;
  out.header = segment.header;
  out.payload.resize(kBlockSegmentHeader);
  Put32(out.payload.data(), static_cast<uint32_t>(target.destination.size()));
  Put32(out.payload.data() + 4, static_cast<uint32_t>(target.filled));
  out.crc = crc;
  out.placed = segment.bytes;
  return IoStatus::kOk;
}

IoStatus PacketChannel::AwaitAck(uint16_t counter, Deadline until) {
  for (;;) {
    Packet packet;
    const IoStatus s = ReadPacket(packet, until);
    if (s == IoStatus::kDamaged) {
      SendControl(PacketKind::kNak, 0);
      continue;
    }
    if (s != IoStatus::kOk) return s;
    switch (packet.header.kind) {
      case PacketKind::kAck:
        if (packet.header.link_counter == counter) return IoStatus::kOk;
        break;  // a late ACK of an earlier copy
      case PacketKind::kNak:
        return IoStatus::kDamaged;
      default:
        // The peer is already answering (our ACK wait and its send crossed).
        AcceptInbound(packet);
        break;
    }
  }
}

void PacketChannel::AcceptInbound(Packet& packet) {
  SendControl(PacketKind::kAck, packet.header.link_counter);
  // A copy repeats the counter and every byte. A new host session counts
  // from 1 again, but its hello carries a fresh nonce, so it is never a copy.
  if (packet.header.link_counter == rx_last_ && packet.crc == rx_last_crc_) return;
  rx_last_ = packet.header.link_counter;
  rx_last_crc_ = packet.crc;
  inbound_.push_back(std::move(packet));
}

void PacketChannel::SendControl(PacketKind kind, uint16_t counter) {
  EncodePacket({kind, 0, 0, 0, counter}, {}, {}, control_);
  // Best effort: a lost ACK or NAK is repaired by the sender's retransmission.
  link_->Write(control_, Deadline::In(options_.ack_timeout));
}

}  // namespace tvlink
