/*
 * Checks the plain packet format against bytes written by hand, so that encoder and decoder cannot
 * agree on a shared mistake. The decoder tests feed one reference packet whole, in single bytes,
 * damaged, or behind a false start, and expect it to come out intact. The block tests skip the
 * decoder and hand ready-made segments to the assembler, checking its order, size and last-flag
 * rules.
 */
#include "wire/packet.h"

#include <gtest/gtest.h>

#include <vector>

#include "wire/crc32c.h"
#include "wire/exchange.h"

namespace tvlink {
namespace {

// Appends the CRC-32 of everything so far, little-endian.
std::vector<uint8_t> Sealed(std::vector<uint8_t> bytes) {
  // Computed before the loop appends anything, so the CRC does not cover itself.
  const uint32_t crc = Crc32c(bytes);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return bytes;
}

// Command 0x52, sub-code 1, parameter 0x11223344, sequence 7, by hand.
const std::vector<uint8_t> kIdentify = Sealed({
    0xA5, 0x5A, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00,  // start, kind, flags, sequence
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // length 8, link counter, reserved
    0x52, 0x00, 0x01, 0x00, 0x44, 0x33, 0x22, 0x11,  // code, sub-code, parameter
});

TEST(Packet, EncodesTheDocumentedLayout) {
  std::vector<uint8_t> out;
  const auto payload = PackCommand(0x52, 1, 0x11223344);
  EncodePacket({PacketKind::kCommand, 0, 7, 0, 0}, {}, payload, out);
  EXPECT_EQ(out, kIdentify);
}

TEST(Packet, DecodesAHandBuiltPacket) {
  PacketDecoder decoder;
  decoder.Append(kIdentify);
  Packet packet;
  ASSERT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  EXPECT_EQ(packet.header.kind, PacketKind::kCommand);
  EXPECT_EQ(packet.header.sequence, 7u);
  uint16_t code = 0, sub = 0;
  uint32_t parameter = 0;
  ASSERT_TRUE(UnpackCommand(packet.payload, code, sub, parameter));
  EXPECT_EQ(code, 0x52);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(parameter, 0x11223344u);
  // The packet was consumed whole: nothing is left over to be decoded a second time.
  EXPECT_EQ(decoder.Next(packet), PacketDecoder::Result::kNeedMore);
}

TEST(Packet, ReplyPayloadLayout) {
  // The word sits in the first two bytes and the value in the last four, both little-endian, so 60
  // 29 12 03 reads as 0x03122960.
  const std::vector<uint8_t> bytes = {0x01, 0x00, 0x00, 0x00, 0x60, 0x29, 0x12, 0x03};
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_TRUE(UnpackReply(bytes, word, value));
  EXPECT_EQ(word, 1);
  EXPECT_EQ(value, 0x03122960u);
  const auto packed = PackReply(1, 0x03122960);
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.end()), bytes);
  // One byte short of the eight a reply takes.
  EXPECT_FALSE(UnpackReply(std::vector<uint8_t>(7), word, value));
}

TEST(Packet, ArrivesInPiecesAndAfterNoise) {
  PacketDecoder decoder;
  Packet packet;
  decoder.Append(std::vector<uint8_t>{0x00, 0xA5, 0x13, 0x5A});  // noise, a lone A5 among it
  for (size_t i = 0; i < kIdentify.size(); ++i) {
    // Asked before each byte is added, so the last round holds the noise and 27 of the packet's 28
    // bytes and must still wait.
    EXPECT_EQ(decoder.Next(packet), PacketDecoder::Result::kNeedMore) << i;
    decoder.Append(std::span(kIdentify).subspan(i, 1));
  }
  ASSERT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  EXPECT_EQ(packet.header.sequence, 7u);
}

struct DamageCase {
  const char* name;
  size_t offset;
  uint8_t value;
};

class PacketDamage : public testing::TestWithParam<DamageCase> {};

// Each damaged packet is reported, and the good packet behind it still decodes.
TEST_P(PacketDamage, IsReportedAndSkipped) {
  std::vector<uint8_t> bad = kIdentify;
  bad[GetParam().offset] = GetParam().value;
  PacketDecoder decoder;
  decoder.Append(bad);
  // The good copy follows directly, so a decoder that skipped too far after the damage would lose
  // it.
  decoder.Append(kIdentify);
  Packet packet;
  int damaged = 0;
  PacketDecoder::Result r;
  while ((r = decoder.Next(packet)) == PacketDecoder::Result::kDamaged) ++damaged;
  // A damaged packet may be reported more than once while the decoder searches for the next start,
  // so only the minimum is fixed.
  EXPECT_GE(damaged, 1);
  ASSERT_EQ(r, PacketDecoder::Result::kPacket);
  EXPECT_EQ(packet.header.sequence, 7u);
  EXPECT_EQ(packet.payload.size(), 8u);
}

// Offsets count from the packet start: 2 is the kind, 4 the low sequence byte, 11 the top length
// byte, 20 lies in the payload and 25 in the CRC. Writing 0x10 at 11 turns the length 8 into
// 0x10000008.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketDamage,
    testing::Values(DamageCase{"payload", 20, 0x00}, DamageCase{"crc", 25, 0x00},
                    DamageCase{"unknown_kind", 2, 0x7F}, DamageCase{"length_over_limit", 11, 0x10},
                    DamageCase{"sequence", 4, 0x08}),
    [](const testing::TestParamInfo<DamageCase>& c) { return std::string(c.param.name); });

TEST(Packet, FindsAPacketStartHiddenInADamagedOne) {
  // A packet whose length claims more than follows; a real packet starts inside it.
  std::vector<uint8_t> bytes = {0xA5, 0x5A, 0x03, 0x00, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0};
  bytes.insert(bytes.end(), kIdentify.begin(), kIdentify.end());
  // The outer packet claims 16 + 32 + 4 = 52 bytes, but header and inner packet make only 44.
  // Without the filler the decoder would keep waiting instead of finding the damage.
  bytes.resize(bytes.size() + 20, 0);  // enough for the claimed 0x20 bytes + CRC
  PacketDecoder decoder;
  decoder.Append(bytes);
  Packet packet;
  PacketDecoder::Result r;
  while ((r = decoder.Next(packet)) == PacketDecoder::Result::kDamaged) {
  }
  ASSERT_EQ(r, PacketDecoder::Result::kPacket);
  // The false outer packet has kind 3, so a command can only be the inner one.
  EXPECT_EQ(packet.header.kind, PacketKind::kCommand);
}

// Builds a block segment as the assembler sees it after decoding: total size, offset, then the
// data. Only the low 16 bits of total and offset are written, so both must stay below 65536.
// Segment(5, 3, {4, 5}, true) gives the payload 5 0 0 0 3 0 0 0 4 5.
Packet Segment(uint32_t total, uint32_t offset, std::vector<uint8_t> bytes, bool last) {
  Packet f;
  f.header.kind = PacketKind::kBlock;
  f.header.flags = last ? kFlagLastSegment : 0;
  f.payload.assign(8 + bytes.size(), 0);
  f.payload[0] = static_cast<uint8_t>(total);
  f.payload[1] = static_cast<uint8_t>(total >> 8);
  f.payload[4] = static_cast<uint8_t>(offset);
  f.payload[5] = static_cast<uint8_t>(offset >> 8);
  std::copy(bytes.begin(), bytes.end(), f.payload.begin() + 8);
  return f;
}

TEST(BlockAssembler, PutsSegmentsTogether) {
  std::vector<uint8_t> out(5, 0xEE);
  BlockAssembler a(out);
  EXPECT_EQ(a.Add(Segment(5, 0, {1, 2, 3}, false)), BlockAssembler::Step::kMore);
  // The offset equals the 3 bytes already received, and 3 + 2 reaches the total, so the last flag
  // is due here.
  EXPECT_EQ(a.Add(Segment(5, 3, {4, 5}, true)), BlockAssembler::Step::kDone);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

// A block of no bytes still needs one segment, since the flag is what ends it.
TEST(BlockAssembler, EmptyBlockIsOneFlaggedSegment) {
  std::vector<uint8_t> out;
  BlockAssembler a(out);
  EXPECT_EQ(a.Add(Segment(0, 0, {}, true)), BlockAssembler::Step::kDone);
}

TEST(BlockAssembler, RefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    Packet segment;
    BlockAssembler::Step expected;
  };
  // Every case meets an output of 5 bytes. A total other than 5 is kWrongSize; a total of 5 with a
  // wrong offset, too many bytes or a flag that disagrees with the count is kMalformed.
  const Case cases[] = {
      {"smaller total", Segment(4, 0, {1, 2, 3, 4}, true), BlockAssembler::Step::kWrongSize},
      {"larger total", Segment(6, 0, {1, 2, 3}, false), BlockAssembler::Step::kWrongSize},
      {"gap in offsets", Segment(5, 1, {1, 2}, false), BlockAssembler::Step::kMalformed},
      {"more bytes than total", Segment(5, 0, {1, 2, 3, 4, 5, 6}, true),
       BlockAssembler::Step::kMalformed},
      {"last flag too early", Segment(5, 0, {1, 2}, true), BlockAssembler::Step::kMalformed},
      {"full but not flagged", Segment(5, 0, {1, 2, 3, 4, 5}, false),
       BlockAssembler::Step::kMalformed},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(5, 0xEE);
    BlockAssembler a(out);
    EXPECT_EQ(a.Add(c.segment), c.expected) << c.name;
    // Only a wrong size promises an untouched output; the contents after kMalformed are not
    // checked.
    if (c.expected == BlockAssembler::Step::kWrongSize) {
      EXPECT_EQ(out, std::vector<uint8_t>(5, 0xEE)) << c.name << ": nothing copied";
    }
  }
  Packet truncated;
  truncated.header.kind = PacketKind::kBlock;
  // Three bytes cannot hold the 8-byte total and offset, so this must be refused before either is
  // read.
  truncated.payload = {5, 0, 0};
  std::vector<uint8_t> out(5);
  EXPECT_EQ(BlockAssembler(out).Add(truncated), BlockAssembler::Step::kMalformed);
}

}  // namespace
}  // namespace tvlink
