// A terminal is an outside peer: whatever bytes it sends, the decoder, the
// channel and the host session must reject or resynchronise, stay within
// their buffers and give up by their time-outs. Seeded random streams of
// whole packets, damaged packets and noise; packets are laid out here by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "host/host_session.h"
#include "memory_link.h"
#include "wire/crc32c.h"
#include "wire/packet.h"
#include "wire/packet_channel.h"

namespace tvlink {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSeeds[] = {1, 7, 42, 1234, 0xC0FFEE, 99991};
constexpr auto kTinyTimeout = milliseconds(20);
// How long past its deadline a receive may still be running: scheduling on a
// loaded machine or under wine, never a wait of the code's own.
constexpr auto kSlack = milliseconds(1500);

void Put16(Bytes& b, uint16_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// start A5 5A, kind, flags, sequence, length, link counter, 0, payload, CRC.
Bytes RawPacket(uint8_t kind, uint8_t flags, uint32_t sequence, const Bytes& payload,
                uint16_t counter = 0, std::optional<uint32_t> announced = {}) {
  Bytes b = {0xA5, 0x5A, kind, flags};
  Put32(b, sequence);
  Put32(b, announced.value_or(static_cast<uint32_t>(payload.size())));
  Put16(b, counter);
  Put16(b, 0);
  b.insert(b.end(), payload.begin(), payload.end());
  Put32(b, Crc32c(b));
  return b;
}

class Hostile {
 public:
  explicit Hostile(uint32_t seed) : rng_(seed) {}

  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  uint8_t Byte() { return static_cast<uint8_t>(Below(256)); }
  Bytes Noise(size_t n) {
    Bytes b(n);
    for (auto& x : b) x = Byte();
    return b;
  }
  uint8_t Kind() {
    static constexpr uint8_t kKinds[] = {1,    2,    3,    4,    0x10, 0x11,
                                         0x12, 0x13, 0x14, 0x18, 0x30, 0x35};
    return kKinds[Below(std::size(kKinds))];
  }
  size_t PayloadSize() { return Below(8) == 0 ? Below(kMaxPayload + 1) : Below(300); }

  // Appends one piece to `stream`; a whole packet also goes to `intact`.
  void Piece(Bytes& stream, std::vector<Bytes>& intact) {
    Bytes packet = RawPacket(Kind(), Byte(), Below(UINT32_MAX), Noise(PayloadSize()));
    switch (Below(8)) {
      case 0:
      case 1:
        intact.emplace_back(packet.begin() + kHeaderSize, packet.end() - kTrailerSize);
        break;
      case 2:  // a byte hit on the line
        packet[Below(static_cast<uint32_t>(packet.size()))] ^= static_cast<uint8_t>(1 + Below(255));
        break;
      case 3:  // cut short
        packet.resize(Below(static_cast<uint32_t>(packet.size())));
        break;
      case 4: {  // a length no packet may have, or one far past the bytes
        static constexpr uint32_t kLengths[] = {kMaxPayload + 1, 0x7FFFFFFF, 0xFFFFFFFF,
                                                kMaxPayload};
        packet = RawPacket(Kind(), 0, 1, Noise(Below(64)), 0, kLengths[Below(4)]);
        break;
      }
      case 5:  // a kind that does not exist
        packet = RawPacket(static_cast<uint8_t>(0x40 + Below(0xC0)), 0, 1, Noise(Below(64)));
        break;
      case 6:  // noise with start pairs in it
        packet = Noise(Below(200));
        for (size_t i = 0; i + 1 < packet.size(); i += 1 + Below(20)) {
          packet[i] = kStart0;
          packet[i + 1] = kStart1;
        }
        break;
      default:
        packet = Noise(Below(100));
        break;
    }
    stream.insert(stream.end(), packet.begin(), packet.end());
  }

  Bytes Stream(std::vector<Bytes>& intact, int pieces) {
    Bytes stream;
    for (int i = 0; i < pieces; ++i) Piece(stream, intact);
    return stream;
  }

 private:
  std::mt19937 rng_;
};

void ExpectWellFormed(const Packet& f) {
  EXPECT_TRUE(IsKnownKind(static_cast<uint8_t>(f.header.kind)));
  EXPECT_LE(f.header.length, kMaxPayload);
  EXPECT_EQ(f.payload.size(), f.header.length);
}

TEST(HostilePackets, DecoderFindsEveryWholePacketAmongDamagedOnes) {
  for (const uint32_t seed : kSeeds) {
    Hostile h(seed);
    for (int round = 0; round < 60; ++round) {
      std::vector<Bytes> intact;
      const Bytes stream = h.Stream(intact, 1 + static_cast<int>(h.Below(12)));
      PacketDecoder decoder;
      std::vector<Bytes> found;
      auto drain = [&] {
        Packet f;
        for (PacketDecoder::Result r; (r = decoder.Next(f)) != PacketDecoder::Result::kNeedMore;) {
          if (r != PacketDecoder::Result::kPacket) continue;
          ExpectWellFormed(f);
          found.push_back(f.payload);
        }
      };
      // Chunks as reads deliver them: a packet may end anywhere in one.
      for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min<size_t>(stream.size() - at, 1 + h.Below(4096));
        decoder.Append({stream.data() + at, n});
        at += n;
        drain();
      }
      // The stream ended: a packet still waiting for bytes is given up.
      for (int guard = 0; decoder.HasPartial() && guard < 1 << 20; ++guard) {
        decoder.DropPartial();
        drain();
      }
      EXPECT_FALSE(decoder.HasPartial());
      ASSERT_EQ(found, intact) << "seed " << seed << " round " << round;
    }
  }
}

// True when `part` is `whole` with some elements left out, order kept.
bool IsSubsequence(const std::vector<Bytes>& part, const std::vector<Bytes>& whole) {
  size_t i = 0;
  for (const Bytes& w : whole) {
    if (i < part.size() && part[i] == w) ++i;
  }
  return i == part.size();
}

TEST(HostilePackets, ChannelReceivesEndWithinTheirTimeOuts) {
  for (const bool reliable : {true, false}) {
    for (const uint32_t seed : kSeeds) {
      Hostile h(seed);
      for (int round = 0; round < 4; ++round) {
        auto [peer, ours] = MakeMemoryPair({LinkTraits{reliable, 16}});
        ChannelOptions options;
        options.ack_timeout = kTinyTimeout;
        options.gap = kTinyTimeout;
        PacketChannel channel(std::move(ours), options);
        std::vector<Bytes> intact;
        const Bytes stream = h.Stream(intact, 1 + static_cast<int>(h.Below(10)));
        ASSERT_EQ(peer->Write(stream, Deadline::In(std::chrono::seconds(5))), IoStatus::kOk);

        std::vector<Bytes> found;
        IoStatus s = IoStatus::kOk;
        // Every byte is already there: each call returns a packet, a damaged
        // report or, once nothing is left, the time-out; none waits longer.
        for (size_t calls = 0; calls <= stream.size() + 2 && s != IoStatus::kTimeout; ++calls) {
          Packet f;
          const auto start = Clock::now();
          s = channel.Receive(f, Deadline::In(kTinyTimeout));
          ASSERT_LT(Clock::now() - start, kTinyTimeout + kSlack);
          if (s == IoStatus::kOk) {
            ExpectWellFormed(f);
            if (!reliable) {
              EXPECT_NE(f.header.kind, PacketKind::kAck);  // control packets stay inside
              EXPECT_NE(f.header.kind, PacketKind::kNak);
            }
            found.push_back(f.payload);
          } else {
            ASSERT_TRUE(s == IoStatus::kDamaged || s == IoStatus::kTimeout) << IoStatusName(s);
          }
        }
        EXPECT_EQ(s, IoStatus::kTimeout);
        // Acknowledgements and copies are taken out on serial links; a packet
        // hidden behind a cut one may wait for bytes that never come.
        EXPECT_TRUE(IsSubsequence(found, intact)) << "seed " << seed;
      }
    }
  }
}

// A serial send waits for its acknowledgement: a peer answering with
// acknowledgements of other packets, refusals, packets of its own and noise
// cannot hold it past its attempts or its deadline.
TEST(HostilePackets, SerialSendEndsWithinItsAttempts) {
  for (const uint32_t seed : kSeeds) {
    Hostile h(seed);
    for (int round = 0; round < 6; ++round) {
      auto [peer, ours] = MakeMemoryPair({LinkTraits{false, 16}});
      ChannelOptions options;
      options.ack_timeout = kTinyTimeout;
      options.gap = kTinyTimeout;
      options.max_attempts = 3;
      PacketChannel channel(std::move(ours), options);
      Bytes answers;
      std::vector<Bytes> unused;
      for (int i = 0; i < 6; ++i) {
        const uint16_t counter =
            static_cast<uint16_t>(h.Below(3) ? 2 + h.Below(5) : 2 + h.Below(65534));
        const uint8_t kind = h.Below(2) ? 0x20 : h.Below(2) ? 0x21 : 3;
        const Bytes f = RawPacket(kind, 0, 0, h.Noise(kind == 3 ? 4 : 0), counter);
        answers.insert(answers.end(), f.begin(), f.end());
        if (h.Below(3) == 0) h.Piece(answers, unused);
      }
      ASSERT_EQ(peer->Write(answers, Deadline::In(std::chrono::seconds(5))), IoStatus::kOk);
      const auto start = Clock::now();
      const IoStatus s =
          channel.Send(PacketKind::kData, 9, h.Noise(8), Deadline::In(milliseconds(200)));
      EXPECT_LT(Clock::now() - start, milliseconds(200) + kSlack);
      EXPECT_NE(s, IoStatus::kOk) << "no acknowledgement of counter 1 was sent";
    }
  }
}

// The host side of an exchange against a terminal answering with packets of
// every exchange kind: right and stale sequence numbers, payloads of the
// wrong size, block segments with wild totals, offsets and flags.
class HostileTerminal {
 public:
  HostileTerminal(Hostile& h, uint32_t sequence) : h_(h), sequence_(sequence) {}

  Bytes Answer() {
    const uint32_t sequence = h_.Below(4) == 0 ? sequence_ - 1 - h_.Below(3) : sequence_;
    switch (h_.Below(5)) {
      case 0: {
        Bytes reply;
        Put16(reply, static_cast<uint16_t>(h_.Below(3)));
        Put16(reply, 0);
        Put32(reply, Edge());
        if (h_.Below(4) == 0) reply.resize(h_.Below(12));
        return RawPacket(2, 0, sequence, reply);
      }
      case 1:
        return RawPacket(3, 0, sequence, h_.Noise(h_.Below(4) == 0 ? h_.Below(70000) : 4));
      case 2:
      case 3: {
        Bytes segment;
        Put32(segment, h_.Below(2) ? 64 : Edge());
        Put32(segment, h_.Below(2) ? 16 * h_.Below(5) : Edge());
        const Bytes bytes = h_.Noise(h_.Below(3) ? 16 : h_.Below(100));
        segment.insert(segment.end(), bytes.begin(), bytes.end());
        if (h_.Below(6) == 0) segment.resize(h_.Below(8));
        return RawPacket(4, static_cast<uint8_t>(h_.Below(2)), sequence, segment);
      }
      default:
        return RawPacket(h_.Kind(), h_.Byte(), sequence, h_.Noise(h_.Below(40)));
    }
  }

 private:
  uint32_t Edge() {
    static constexpr uint32_t kEdges[] = {0,          1,           4,          16,         64,
                                          0x7FFFFFFF, 0x80000000u, 0xFFFFFFFF, kMaxPayload};
    return h_.Below(3) ? kEdges[h_.Below(std::size(kEdges))] : h_.Below(UINT32_MAX);
  }

  Hostile& h_;
  uint32_t sequence_;
};

TEST(HostilePackets, HostSessionReceivesFailWithinTheirTimeOuts) {
  constexpr int32_t kTimeoutMs = 20;
  for (const uint32_t seed : kSeeds) {
    Hostile h(seed);
    auto [ours, peer] = MakeMemoryPair();
    HostSession host(std::move(ours));
    for (int round = 0; round < 12; ++round) {
      ASSERT_TRUE(host.SendCommand(0x52, 0, 0, 5000));
      HostileTerminal terminal(h, static_cast<uint32_t>(round + 1));
      Bytes answers;
      const int count = 1 + static_cast<int>(h.Below(6));
      for (int i = 0; i < count; ++i) {
        const Bytes a = terminal.Answer();
        answers.insert(answers.end(), a.begin(), a.end());
      }
      ASSERT_EQ(peer->Write(answers, Deadline::In(std::chrono::seconds(5))), IoStatus::kOk);
      // Receives of every kind until the answers run out; each packet ends at
      // most one receive, so the silence after them is reached.
      for (int i = 0; i <= count; ++i) {
        const auto start = Clock::now();
        bool ok = false;
        switch (h.Below(3)) {
          case 0: {
            uint16_t word = 0;
            uint32_t value = 0;
            ok = host.ReceiveReply(word, value, kTimeoutMs);
            break;
          }
          case 1: {
            Bytes data(h.Below(2) ? 4 : h.Below(64));
            ok = host.ReceiveData(data, kTimeoutMs);
            break;
          }
          default: {
            Bytes block(h.Below(2) ? 64 : h.Below(128));
            ok = host.ReceiveBlock(block, kTimeoutMs);
            break;
          }
        }
        (void)ok;
        ASSERT_LT(Clock::now() - start, milliseconds(kTimeoutMs) + kSlack);
      }
      // Whatever is left ends the exchange: the next command starts clean.
      Packet rest;
      while (host.Channel().Receive(rest, Deadline::In(kTinyTimeout)) != IoStatus::kTimeout) {
      }
    }
  }
}

// The link-opening handshake against a terminal that answers the hello
// (with its tag, so that the answers count) with random handshake packets:
// challenges and refusals of any size, stray kinds, silence.
TEST(HostilePackets, OpenEndsWithAStatusWithinItsDeadline) {
  constexpr auto kOpenDeadline = milliseconds(50);
  for (const uint32_t seed : kSeeds) {
    Hostile h(seed);
    for (int round = 0; round < 8; ++round) {
      auto [ours, peer_link] = MakeMemoryPair();
      HostSession host(std::move(ours));
      // The terminal's end stays open until the open is over: silence, not
      // a closed link, follows its answers.
      Link& peer = *peer_link;
      Bytes answers;
      const int count = static_cast<int>(h.Below(5));
      std::vector<uint8_t> kinds, sizes;
      for (int i = 0; i < count; ++i) {
        static constexpr uint8_t kKinds[] = {0x11, 0x11, 0x13, 0x14, 0x14, 0x12, 2, 0x30};
        kinds.push_back(kKinds[h.Below(std::size(kKinds))]);
        sizes.push_back(static_cast<uint8_t>(h.Below(3) == 0 ? h.Below(80) : h.Below(2) ? 16 : 4));
      }
      const Bytes noise = h.Noise(256);
      std::thread terminal([&] {
        PacketDecoder decoder;
        Packet hello;
        for (;;) {
          uint8_t buffer[256];
          size_t got = 0;
          if (peer.Read(buffer, got, Deadline::In(std::chrono::seconds(2))) != IoStatus::kOk) {
            return;
          }
          decoder.Append({buffer, got});
          if (decoder.Next(hello) == PacketDecoder::Result::kPacket) break;
        }
        Bytes out;
        for (int i = 0; i < count; ++i) {
          const Bytes payload(noise.begin(), noise.begin() + sizes[i]);
          const Bytes f = RawPacket(kinds[i], 0, hello.header.sequence, payload);
          out.insert(out.end(), f.begin(), f.end());
        }
        peer.Write(out, Deadline::In(std::chrono::seconds(2)));
      });
      const uint32_t key = h.Below(2) ? 0 : 1 + h.Below(1000);
      const auto start = Clock::now();
      const OpenStatus status = host.Open(key, Deadline::In(kOpenDeadline));
      EXPECT_LT(Clock::now() - start, kOpenDeadline + kSlack);
      EXPECT_TRUE(status == OpenStatus::kOk || status == OpenStatus::kKeyRefused ||
                  status == OpenStatus::kNoAnswer || status == OpenStatus::kProtocol)
          << static_cast<int>(status);
      terminal.join();
    }
  }
}

// A terminal that sends empty segments that are not the last one makes no
// progress: the block fails at the first, so an endless stream of them
// cannot hold the receive beyond its time-out.
TEST(HostilePackets, EmptyMiddleSegmentFailsTheBlock) {
  auto [ours, peer] = MakeMemoryPair();
  HostSession host(std::move(ours));
  ASSERT_TRUE(host.SendCommand(0x52, 0, 0, 5000));
  Bytes stream;
  for (int i = 0; i < 3; ++i) {
    Bytes empty;
    Put32(empty, 4);
    Put32(empty, 0);
    const Bytes f = RawPacket(4, 0, 1, empty);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  Bytes last;
  Put32(last, 4);
  Put32(last, 0);
  last.insert(last.end(), {1, 2, 3, 4});
  const Bytes f = RawPacket(4, kFlagLastSegment, 1, last);
  stream.insert(stream.end(), f.begin(), f.end());
  ASSERT_EQ(peer->Write(stream, Deadline::In(std::chrono::seconds(5))), IoStatus::kOk);
  Bytes block(4);
  EXPECT_FALSE(host.ReceiveBlock(block, 20));
}

}  // namespace
}  // namespace tvlink
