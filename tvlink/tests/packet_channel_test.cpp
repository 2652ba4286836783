#include "wire/packet_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "memory_link.h"
#include "wire/exchange.h"

namespace tvlink {
namespace {

// Lets a test change or drop the Nth write (one packet each) of a link.
class Tamper final : public Link {
 public:
  using Edit = std::function<bool(int index, std::vector<uint8_t>& bytes)>;  // false: drop
  Tamper(std::unique_ptr<Link> inner, Edit edit) : inner_(std::move(inner)), edit_(edit) {}
  IoStatus Write(std::span<const uint8_t> bytes, Deadline d) override {
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    if (!edit_(writes_++, copy)) return IoStatus::kOk;
    return inner_->Write(copy, d);
  }
  IoStatus Read(std::span<uint8_t> b, size_t& got, Deadline d) override {
    return inner_->Read(b, got, d);
  }
  void Shutdown() override { inner_->Shutdown(); }
  LinkTraits Traits() const override { return inner_->Traits(); }

 private:
  std::unique_ptr<Link> inner_;
  Edit edit_;
  int writes_ = 0;
};

struct Pair {
  std::unique_ptr<PacketChannel> a;
  std::unique_ptr<PacketChannel> b;
};

Pair MakePair(bool reliable, Tamper::Edit edit_a = nullptr, Tamper::Edit edit_b = nullptr) {
  auto [x, y] = MakeMemoryPair({LinkTraits{reliable, 16}});
  if (edit_a) x = std::make_unique<Tamper>(std::move(x), edit_a);
  if (edit_b) y = std::make_unique<Tamper>(std::move(y), edit_b);
  ChannelOptions options;
  options.ack_timeout = std::chrono::milliseconds(30);
  options.gap = std::chrono::milliseconds(20);
  return {std::make_unique<PacketChannel>(std::move(x), options),
          std::make_unique<PacketChannel>(std::move(y), options)};
}

const std::vector<uint8_t> kPayload = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Sends on a, receives on b concurrently (serial sends wait for the ACK).
Packet Transfer(Pair& p, IoStatus& sent) {
  Packet got;
  IoStatus received = IoStatus::kError;
  std::thread receiver(
      [&] { received = p.b->Receive(got, Deadline::In(std::chrono::seconds(5))); });
  sent = p.a->Send(PacketKind::kData, 42, kPayload, Deadline::In(std::chrono::seconds(5)));
  receiver.join();
  EXPECT_EQ(received, IoStatus::kOk);
  return got;
}

TEST(PacketChannel, ReliableLinkCarriesPacketsAsWritten) {
  Pair p = MakePair(true);
  IoStatus sent;
  const Packet got = Transfer(p, sent);
  EXPECT_EQ(sent, IoStatus::kOk);
  EXPECT_EQ(got.header.sequence, 42u);
  EXPECT_EQ(got.header.link_counter, 0);
  EXPECT_EQ(got.payload, kPayload);
}

TEST(PacketChannel, ReliableLinkReportsADamagedPacket) {
  Pair p = MakePair(true, [](int, std::vector<uint8_t>& b) {
    b[18] ^= 1;
    return true;
  });
  ASSERT_EQ(p.a->Send(PacketKind::kData, 1, kPayload, Deadline::Never()), IoStatus::kOk);
  ASSERT_EQ(p.a->Send(PacketKind::kData, 2, kPayload, Deadline::Never()), IoStatus::kOk);
  Packet f;
  EXPECT_EQ(p.b->Receive(f, Deadline::In(std::chrono::seconds(1))), IoStatus::kDamaged);
  // Both were damaged the same way; the channel stays usable and reports each.
  IoStatus s;
  while ((s = p.b->Receive(f, Deadline::In(std::chrono::milliseconds(50)))) == IoStatus::kDamaged) {
  }
  EXPECT_EQ(s, IoStatus::kTimeout);
}

TEST(PacketChannel, SerialRetransmitsADamagedPacket) {
  Pair p = MakePair(false, [](int index, std::vector<uint8_t>& b) {
    if (index == 0) b[kHeaderSize + 2] ^= 0xFF;
    return true;
  });
  IoStatus sent;
  const Packet got = Transfer(p, sent);
  EXPECT_EQ(sent, IoStatus::kOk);
  EXPECT_EQ(got.payload, kPayload);
}

TEST(PacketChannel, SerialDropsTheCopySentAfterALostAck) {
  // b's first write is its ACK: lose it, so a writes the packet a second time.
  Pair p = MakePair(false, nullptr, [](int index, std::vector<uint8_t>&) { return index != 0; });
  IoStatus first = IoStatus::kError, second = IoStatus::kError;
  std::thread receiver([&] {
    Packet f;
    first = p.b->Receive(f, Deadline::In(std::chrono::seconds(5)));
    // Reading on acknowledges the copy, which must not come out as a packet.
    second = p.b->Receive(f, Deadline::In(std::chrono::milliseconds(300)));
  });
  EXPECT_EQ(p.a->Send(PacketKind::kData, 42, kPayload, Deadline::In(std::chrono::seconds(5))),
            IoStatus::kOk);
  receiver.join();
  EXPECT_EQ(first, IoStatus::kOk);
  EXPECT_EQ(second, IoStatus::kTimeout);
}

TEST(PacketChannel, SerialRecoversFromAPacketCutShort) {
  // The first copy loses its tail (its length field promises bytes that never
  // come); the receiver gives up on it after the gap and NAKs.
  Pair p = MakePair(false, [](int index, std::vector<uint8_t>& b) {
    if (index == 0) b.resize(b.size() - 3);
    return true;
  });
  IoStatus sent;
  const Packet got = Transfer(p, sent);
  EXPECT_EQ(sent, IoStatus::kOk);
  EXPECT_EQ(got.payload, kPayload);
}

TEST(PacketChannel, SerialSendFailsWhenThePeerNeverAcknowledges) {
  Pair p = MakePair(false);
  const auto start = Clock::now();
  EXPECT_EQ(p.a->Send(PacketKind::kData, 1, kPayload, Deadline::In(std::chrono::seconds(5))),
            IoStatus::kTimeout);
  // 8 attempts of 30 ms each, far inside the 5 s deadline.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST(PacketChannel, BlockSegmentsArriveInOrder) {
  Pair p = MakePair(false);
  std::vector<uint8_t> block(100);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> out(block.size());
  bool done = false;
  std::thread receiver([&] {
    BlockAssembler assembler(out);
    for (;;) {
      Packet f;
      if (p.b->Receive(f, Deadline::In(std::chrono::seconds(5))) != IoStatus::kOk) return;
      const auto step = assembler.Add(f);
      if (step != BlockAssembler::Step::kMore) {
        done = step == BlockAssembler::Step::kDone;
        return;
      }
    }
  });
  EXPECT_EQ(SendBlock(*p.a, 3, block, Deadline::In(std::chrono::seconds(5))), IoStatus::kOk);
  receiver.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(out, block);
}

}  // namespace
}  // namespace tvlink
