// Sealed packets: the layout from hand-built bytes, and packets that were
// replayed, reordered or changed refusing to open.
#include "wire/packet_seal.h"

#include <gtest/gtest.h>

#include <vector>

#include "wire/crc32c.h"
#include "wire/exchange.h"

namespace tvlink {
namespace {

TrafficKey FixedKey(uint8_t key_byte, uint8_t iv_byte) {
  TrafficKey k;
  k.key.fill(key_byte);
  k.iv.fill(iv_byte);
  return k;
}

// Two ends of one link: a's sending key is b's receiving key.
struct Ends {
  // The keys are crossed: 0x11/0x22 seals at a and opens at b, 0x33/0x44 the other way round. Each
  // test builds fresh ends, because opening depends on how many packets a direction has already
  // carried.
  std::unique_ptr<PacketSealer> a =
      PacketSealer::Create(FixedKey(0x11, 0x22), FixedKey(0x33, 0x44));
  std::unique_ptr<PacketSealer> b =
      PacketSealer::Create(FixedKey(0x33, 0x44), FixedKey(0x11, 0x22));
};

// Undoes the framing only. A sealed packet comes back with its ciphertext and tag still in the
// payload, ready for Open.
Packet Decode(const std::vector<uint8_t>& bytes) {
  PacketDecoder decoder;
  decoder.Append(bytes);
  Packet packet;
  EXPECT_EQ(decoder.Next(packet), PacketDecoder::Result::kPacket);
  return packet;
}

// Seals one command, then rebuilds every part of it without the sealer: the header by hand,
// ciphertext and tag straight from the AEAD key, and the CRC over both. A change in the layout
// therefore fails here even if Seal and Open still agree with each other.
TEST(PacketSeal, LayoutIsTheHeaderInClearThenCiphertextTagAndCrc) {
  Ends ends;
  const auto command = PackCommand(0x52, 1, 0x11223344);
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(ends.a->Seal({PacketKind::kCommand, 0, 7, 0, 0}, {}, command, true, sealed));
  // Header by hand: kind 1, flags 02 (sealed), sequence 7, length 8 + 16.
  const std::vector<uint8_t> header = {0xA5, 0x5A, 0x01, 0x02, 0x07, 0x00, 0x00, 0x00,
                                       0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // Header 16, then 8 command bytes plus the 16-byte tag, then the CRC. Hence the offsets below:
  // the sealed part is 16 to 40 and the CRC starts at 40.
  ASSERT_EQ(sealed.size(), 16u + 24u + 4u);
  EXPECT_EQ(std::vector<uint8_t>(sealed.begin(), sealed.begin() + 16), header);
  // Packet 0 of the direction: the nonce is the IV itself; the header is the
  // associated data.
  const std::array<uint8_t, 32> key = FixedKey(0x11, 0).key;
  AeadNonce nonce;
  nonce.fill(0x22);
  std::vector<uint8_t> expected(8);
  AeadTag tag;
  ASSERT_TRUE(AeadKey::Create(key)->Seal(nonce, header, command, {}, expected.data(), tag));
  expected.insert(expected.end(), tag.begin(), tag.end());
  EXPECT_EQ(std::vector<uint8_t>(sealed.begin() + 16, sealed.begin() + 40), expected);
  // The CRC is stored little-endian and covers the header and the sealed bytes as sent, not the
  // plaintext.
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc |= uint32_t(sealed[40 + i]) << (8 * i);
  EXPECT_EQ(crc, Crc32c(std::span(sealed).first(40)));

  Packet packet = Decode(sealed);
  ASSERT_TRUE(ends.b->Open(packet));
  EXPECT_EQ(packet.payload, std::vector<uint8_t>(command.begin(), command.end()));
  // Open takes the tag off the length as well as the payload: 24 on the wire, 8 afterwards.
  EXPECT_EQ(packet.header.length, 8u);
}

TEST(PacketSeal, StreamPacketsLeaveTheCrcToTheTag) {
  Ends ends;
  const uint8_t body[5] = {1, 2, 3, 4, 5};
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(ends.a->Seal({PacketKind::kData, 0, 3, 0, 0}, {}, body, false, sealed));
  ASSERT_EQ(sealed.size(), 16u + 21u + 4u);
  // With the CRC argument false the four trailer bytes are still sent, as zeros, so the packet
  // size is the same on both kinds of link.
  EXPECT_EQ(std::vector<uint8_t>(sealed.end() - 4, sealed.end()), std::vector<uint8_t>(4, 0));
  // A decoder for a stream takes it; one for a serial line finds it damaged.
  for (const bool stream : {true, false}) {
    PacketDecoder decoder;
    decoder.SkipSealedCrc(stream);
    decoder.Append(sealed);
    Packet packet;
    EXPECT_EQ(decoder.Next(packet),
              stream ? PacketDecoder::Result::kPacket : PacketDecoder::Result::kDamaged);
  }
}

TEST(PacketSeal, ReplayedReorderedOrChangedPacketsDoNotOpen) {
  struct Case {
    const char* what;
    int order[2];        // which of the packets sealed 0, 1 arrive, in order
    bool change_header;  // the sequence number of the second one changed
  };
  const Case cases[] = {
      {"in order", {0, 1}, false},
      {"replayed", {0, 0}, false},
      {"reordered", {1, 0}, false},
      {"a header changed", {0, 1}, true},
  };
  for (const Case& c : cases) {
    Ends ends;
    std::vector<uint8_t> sealed[2];
    const uint8_t body[3] = {1, 2, 3};
    for (uint32_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(ends.a->Seal({PacketKind::kData, 0, 9 + i, 0, 0}, {}, body, true, sealed[i]));
    }
    Packet first = Decode(sealed[c.order[0]]);
    Packet second = Decode(sealed[c.order[1]]);
    // Changed after decoding, so the CRC has already passed and only the tag over the header can
    // notice. The second packet has sequence 10, which becomes 11.
    if (c.change_header) second.header.sequence ^= 1;
    // Packets open only in the order they were sealed. In the reordered case packet 1 comes first
    // and is refused, so the second Open is not even tried; in the replayed case the first opens
    // and its repeat fails.
    const bool opened = ends.b->Open(first) && ends.b->Open(second);
    EXPECT_EQ(opened, c.order[0] == 0 && c.order[1] == 1 && !c.change_header) << c.what;
  }
}

TEST(PacketSeal, DecoderAllowsTheTagBeyondThePlainLimitOnSealedPacketsOnly) {
  struct Case {
    uint8_t flags;
    uint32_t length;
    PacketDecoder::Result expected;
  };
  // Only a header is fed in, so kNeedMore means the length was accepted and the decoder waits for
  // the body. Each flag value is tried at its limit and one byte above it.
  const Case cases[] = {
      {0x00, kMaxPayload, PacketDecoder::Result::kNeedMore},
      {0x00, kMaxPayload + 1, PacketDecoder::Result::kDamaged},
      {0x02, kMaxPayload + 16, PacketDecoder::Result::kNeedMore},
      {0x02, kMaxPayload + 17, PacketDecoder::Result::kDamaged},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> head = {0xA5, 0x5A, 0x03, c.flags, 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(c.length >> (8 * i)));
    // The link counter and reserved bytes, which complete the 16-byte header; with fewer bytes the
    // decoder could not judge the length yet.
    head.insert(head.end(), 4, 0);
    PacketDecoder decoder;
    decoder.Append(head);
    Packet packet;
    EXPECT_EQ(decoder.Next(packet), c.expected) << int(c.flags) << " " << c.length;
  }
}

}  // namespace
}  // namespace tvlink
