// Block segments read straight into the block's destination on stream
// links, and the read buffer that stays small between packets. The packets are
// laid out here by hand and handed to the channel in pieces of every size,
// as a socket may.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "memory_link.h"
#include "wire/crc32c.h"
#include "wire/exchange.h"
#include "wire/packet_channel.h"

namespace tvlink {
namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One packet by the documented layout, its CRC appended.
std::vector<uint8_t> PacketBytes(uint8_t kind, uint8_t flags, uint32_t sequence,
                                 const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = {0xA5, 0x5A, kind, flags};
  Put(f, sequence, 4);
  Put(f, static_cast<uint32_t>(payload.size()), 4);
  Put(f, 0, 4);  // link counter, reserved
  f.insert(f.end(), payload.begin(), payload.end());
  Put(f, Crc32c(f), 4);
  return f;
}

std::vector<uint8_t> Segment(uint32_t sequence, uint32_t total, uint32_t offset,
                             std::vector<uint8_t> bytes, bool last) {
  std::vector<uint8_t> payload;
  Put(payload, total, 4);
  Put(payload, offset, 4);
  payload.insert(payload.end(), bytes.begin(), bytes.end());
  return PacketBytes(0x04, last ? 0x01 : 0x00, sequence, payload);
}

const std::vector<uint8_t> kReply = PacketBytes(0x02, 0, 5, {1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12});

// A stream that hands out fixed bytes in pieces of at most `piece` per read,
// filling the destination and then the spill area as a scattered receive
// does; each piece `pause` after the last, as a slow peer sends.
class PieceLink final : public Link {
 public:
  PieceLink(std::vector<uint8_t> bytes, size_t piece,
            std::chrono::milliseconds pause = std::chrono::milliseconds(0))
      : bytes_(std::move(bytes)), piece_(piece), pause_(pause) {}
  IoStatus Write(std::span<const uint8_t>, Deadline) override { return IoStatus::kOk; }
  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    return ReadSpill(buffer, {}, got, deadline);
  }
  IoStatus ReadSpill(std::span<uint8_t> first, std::span<uint8_t> spill, size_t& got,
                     Deadline) override {
    if (at_ == bytes_.size()) return IoStatus::kTimeout;
    std::this_thread::sleep_for(pause_);
    got = 0;
    for (auto area : {first, spill}) {
      const size_t n = std::min({area.size(), piece_ - got, bytes_.size() - at_});
      std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(at_), n, area.begin());
      at_ += n;
      got += n;
    }
    return IoStatus::kOk;
  }
  void Shutdown() override {}
  LinkTraits Traits() const override { return {}; }

 private:
  std::vector<uint8_t> bytes_;
  size_t piece_;
  std::chrono::milliseconds pause_;
  size_t at_ = 0;
};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const auto kShort = std::chrono::milliseconds(200);

// Receives block `sequence` into `out` as a session does; the steps and how
// many segments came placed.
struct Received {
  BlockAssembler::Step step = BlockAssembler::Step::kMalformed;
  int placed = 0;
  IoStatus status = IoStatus::kOk;
};
Received ReceiveBlock(PacketChannel& channel, uint32_t sequence, std::span<uint8_t> out,
                      std::chrono::milliseconds wait = kShort) {
  BlockAssembler assembler(out, wait);
  Received r;
  Packet packet;
  for (;;) {
    const BlockTarget target = assembler.Target(sequence);
    r.status = channel.Receive(packet, Deadline::In(wait), &target);
    if (r.status != IoStatus::kOk) return r;
    if (packet.header.sequence != sequence) continue;  // late, as a session drops it
    if (packet.placed > 0) ++r.placed;
    r.step = assembler.Add(packet);
    if (r.step != BlockAssembler::Step::kMore) return r;
  }
}

TEST(BlockReceive, SegmentsLandInTheDestinationWhateverPiecesTheStreamGives) {
  const std::vector<uint8_t> block = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  const auto stream = Join({Segment(5, 10, 0, {10, 11, 12, 13, 14, 15}, false),
                            Segment(5, 10, 6, {16, 17, 18, 19}, true), kReply});
  for (size_t piece : {1, 2, 3, 7, 23, 24, 25, 33, 1000}) {
    PacketChannel channel(std::make_unique<PieceLink>(stream, piece));
    std::vector<uint8_t> out(block.size());
    const Received r = ReceiveBlock(channel, 5, out);
    ASSERT_EQ(r.step, BlockAssembler::Step::kDone) << piece;
    EXPECT_EQ(r.placed, 2) << piece;
    EXPECT_EQ(out, block) << piece;
    // What followed the block in the stream is read as usual.
    Packet reply;
    ASSERT_EQ(channel.Receive(reply, Deadline::In(kShort)), IoStatus::kOk) << piece;
    EXPECT_EQ(reply.header.kind, PacketKind::kReply);
    EXPECT_EQ(reply.payload, std::vector<uint8_t>(kReply.begin() + 16, kReply.end() - 4));
  }
}

TEST(BlockReceive, SegmentsThatAreNotTheBlocksNextAreNotPlaced) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    BlockAssembler::Step step;
  };
  const Case cases[] = {
      {"a late block's segment first, then the block",
       Join({Segment(4, 4, 0, {9, 9, 9, 9}, true), Segment(5, 4, 0, {1, 2, 3, 4}, true)}),
       BlockAssembler::Step::kDone},
      {"another total", Join({Segment(5, 8, 0, {1, 2, 3, 4}, false)}),
       BlockAssembler::Step::kWrongSize},
      {"an offset that skips ahead", Join({Segment(5, 4, 2, {1, 2}, true)}),
       BlockAssembler::Step::kMalformed},
      {"more bytes than the block has", Join({Segment(5, 4, 0, {1, 2, 3, 4, 5}, true)}),
       BlockAssembler::Step::kMalformed},
  };
  for (const Case& c : cases) {
    for (size_t piece : {3, 1000}) {
      PacketChannel channel(std::make_unique<PieceLink>(c.stream, piece));
      std::vector<uint8_t> out(4);
      const Received r = ReceiveBlock(channel, 5, out);
      EXPECT_EQ(r.step, c.step) << c.what;
      if (c.step == BlockAssembler::Step::kDone) {
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4})) << c.what;
      } else {
        EXPECT_EQ(r.placed, 0) << c.what;
        EXPECT_EQ(out, std::vector<uint8_t>(4)) << c.what << ": nothing written";
      }
    }
  }
}

TEST(BlockReceive, APlacedSegmentWithAWrongCrcFailsAndTheStreamGoesOn) {
  auto bad = Segment(5, 10, 0, {10, 11, 12, 13, 14, 15}, false);
  bad[16 + 8 + 2] ^= 0x40;  // a block byte, under the old CRC
  const auto stream = Join({bad, kReply});
  for (size_t piece : {5, 1000}) {
    PacketChannel channel(std::make_unique<PieceLink>(stream, piece));
    std::vector<uint8_t> out(10);
    EXPECT_EQ(ReceiveBlock(channel, 5, out).status, IoStatus::kDamaged) << piece;
    Packet reply;
    ASSERT_EQ(channel.Receive(reply, Deadline::In(kShort)), IoStatus::kOk) << piece;
    EXPECT_EQ(reply.header.kind, PacketKind::kReply);
  }
}

TEST(BlockReceive, SilentStreamFailsThePlacedSegmentWithinItsWait) {
  auto segment = Segment(5, 10, 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, true);
  segment.resize(30);  // the header and a few bytes, then nothing
  PacketChannel channel(std::make_unique<PieceLink>(segment, 1000));
  std::vector<uint8_t> out(10);
  EXPECT_EQ(ReceiveBlock(channel, 5, out).status, IoStatus::kTimeout);
}

TEST(BlockReceive, ABlockMustComeAtOneTimeOutPer64KiB) {
  // Each wait is short, but the whole block has one time-out per 64 KiB
  // begun: a peer that sends a byte now and then fails it, one that keeps
  // up a steady pace gets more than one time-out for a larger block.
  struct Case {
    const char* what;
    size_t bytes;
    size_t piece;
    std::chrono::milliseconds pause;
    IoStatus expected;
  };
  using std::chrono::milliseconds;
  for (const Case& c : {
           // About 5 s to send it all, against a deadline of 200 ms.
           Case{"a byte at a time", 1000, 1, milliseconds(5), IoStatus::kTimeout},
           // 16 pieces 10 ms apart: longer than one 100 ms time-out, far
           // within the eight that 512 KiB get.
           Case{"a steady pace", 512 * 1024, 32 * 1024, milliseconds(10), IoStatus::kOk},
       }) {
    const auto wait = c.expected == IoStatus::kOk ? milliseconds(100) : kShort;
    std::vector<uint8_t> block(c.bytes);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    PacketChannel channel(std::make_unique<PieceLink>(Segment(5, uint32_t(c.bytes), 0, block, true),
                                                      c.piece, c.pause));
    std::vector<uint8_t> out(c.bytes);
    const auto start = std::chrono::steady_clock::now();
    const Received r = ReceiveBlock(channel, 5, out, wait);
    EXPECT_EQ(r.status, c.expected) << c.what;
    if (c.expected == IoStatus::kOk) {
      EXPECT_EQ(r.step, BlockAssembler::Step::kDone) << c.what;
      EXPECT_EQ(out, block) << c.what;
    } else {
      // Bounded, not measured: far less than sending it all would take.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
    }
  }
}

TEST(BlockReceive, StreamLinksCarryMebibyteSegments) {
  // The decoder of a stream link takes a 1 MiB segment; one byte more is
  // damaged, as 64 KiB and 8 more are on a serial line.
  struct Case {
    uint32_t max_payload;
    uint32_t length;
    PacketDecoder::Result expected;
  };
  const uint32_t stream = kStreamSegmentBytes + kBlockSegmentHeader;
  for (const Case& c : {Case{stream, stream, PacketDecoder::Result::kNeedMore},
                        Case{stream, stream + 1, PacketDecoder::Result::kDamaged},
                        Case{kMaxPayload, kMaxPayload + 1, PacketDecoder::Result::kDamaged}}) {
    std::vector<uint8_t> head = {0xA5, 0x5A, 0x04, 0x00};
    Put(head, 5, 4);
    Put(head, c.length, 4);
    Put(head, 0, 4);
    PacketDecoder decoder(c.max_payload);
    decoder.Append(head);
    Packet packet;
    EXPECT_EQ(decoder.Next(packet), c.expected) << c.length;
  }
  // SendBlock cuts a stream link's block into 1 MiB segments.
  auto [a, b] = MakeMemoryPair();
  int segments = 0;
  PacketChannel sender(std::move(a),
                       ChannelOptions{.observer = [&](Direction, const PacketHeader& h) {
                         if (h.kind == PacketKind::kBlock) ++segments;
                       }});
  const std::vector<uint8_t> block(2 * kStreamSegmentBytes + 1);
  ASSERT_EQ(SendBlock(sender, 7, block, Deadline::In(kShort)), IoStatus::kOk);
  EXPECT_EQ(segments, 3);
}

TEST(BlockReceive, ReadBufferStaysSmallAndGivesALargePacketBack) {
  PacketDecoder decoder;
  Packet packet;
  const auto small = PacketBytes(0x03, 0, 1, std::vector<uint8_t>(100, 7));
  for (int i = 0; i < 200; ++i) {
    // In reads as the channel makes them.
    for (size_t at = 0; at < small.size();) {
      auto area = decoder.WriteArea(decoder.Wanted());
      const size_t n = std::min(area.size(), small.size() - at);
      std::copy_n(small.begin() + static_cast<ptrdiff_t>(at), n, area.begin());
      decoder.Commit(n);
      at += n;
    }
    ASSERT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  }
  EXPECT_LE(decoder.Capacity(), 4096u);
  // A large packet: the buffer grows to it once, and gives it back.
  const auto large = PacketBytes(0x03, 0, 2, std::vector<uint8_t>(60000, 9));
  decoder.Append(large);
  decoder.Append(std::span(small).first(10));  // and the start of the next
  ASSERT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  EXPECT_EQ(packet.payload.size(), 60000u);
  decoder.Trim();  // not while a packet has begun
  EXPECT_GE(decoder.Capacity(), 60000u);
  decoder.Append(std::span(small).subspan(10));
  ASSERT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  decoder.Trim();
  EXPECT_EQ(decoder.Capacity(), 0u);
  EXPECT_EQ(decoder.Next(packet), PacketDecoder::Result::kNeedMore);
}

// A segment's bytes read straight into the destination up to the end of
// what was buffered, then a read that times out before the CRC: the channel
// gives the large buffer back with nothing in it, and the next read must
// still get a buffer of its own (not one past a released one).
TEST(BlockReceive, BufferGivenBackBetweenASegmentAndItsCrcServesTheNextRead) {
  PacketDecoder decoder;
  Packet packet;
  decoder.Append(PacketBytes(0x03, 0, 1, std::vector<uint8_t>(60000, 9)));
  ASSERT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  const std::vector<uint8_t> bytes(100, 5);
  const std::vector<uint8_t> segment = Segment(2, 100, 0, bytes, true);
  const size_t trailer_at = segment.size() - 4;
  const size_t buffered = 16 + 8 + 50;  // header, segment header, half the bytes
  decoder.Append(std::span(segment).first(buffered));
  std::vector<uint8_t> destination(100);
  PacketDecoder::Direct direct;
  ASSERT_TRUE(decoder.BeginDirect(2, destination, 0, direct));
  EXPECT_EQ(direct.moved, 50u);
  decoder.Trim();
  EXPECT_EQ(decoder.Capacity(), 0u);
  // The rest of the bytes arrive in the destination, then the CRC.
  std::copy(segment.begin() + static_cast<ptrdiff_t>(buffered),
            segment.begin() + static_cast<ptrdiff_t>(trailer_at), destination.begin() + 50);
  const auto area = decoder.WriteArea(decoder.Wanted());
  ASSERT_GE(area.size(), 4u);
  EXPECT_LE(area.size(), 4096u);
  std::copy_n(segment.begin() + static_cast<ptrdiff_t>(trailer_at), 4, area.begin());
  decoder.Commit(4);
  uint32_t crc = 0;
  ASSERT_TRUE(decoder.TakeTrailer(crc));
  EXPECT_EQ(crc, Crc32c(std::span(segment).first(trailer_at)));
  EXPECT_EQ(destination, bytes);
}

}  // namespace
}  // namespace tvlink
