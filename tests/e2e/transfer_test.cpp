// Exchanges that stress the link: the largest block the library receives,
// and two machines served from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "e2e/fixture.h"

namespace e2e {
namespace {

// The bulk record area: the largest block any command brings back.
constexpr size_t kBulkBytes = 8'000'000;
constexpr uint16_t kBulkCommand = 0x7F01;  // not a terminal command: the simulator's test block

// The simulator's test block pattern (docs/simulator.md).
uint8_t PatternAt(size_t index) { return static_cast<uint8_t>((index * 7 + index / 251) & 0xFF); }

// A terminal that also answers kBulkCommand with the whole bulk area as one block.
SimFlags BulkTerminal() {
  return Family(3, 0x312).With({"--test-block", "0x7F01:" + std::to_string(kBulkBytes)});
}

TEST(Transfer, AnEightMillionByteBlockArrivesWhole) {
  const auto terminal = StartTerminal(BulkTerminal());
  const TransportCalls& link = Transport();
  link.select_machine(11);
  ASSERT_NE(link.open_tcp(kLoopback, terminal->Port(), 0, 1, 0), 0);
  ASSERT_NE(link.send_command(kBulkCommand, 0, 0, 5000), 0);
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_NE(link.receive_reply(&word, &value, 5000), 0);
  ASSERT_EQ(value, kBulkBytes);
  std::vector<uint8_t> received(kBulkBytes, 0);
  ASSERT_NE(link.receive_block(received.data(), static_cast<int32_t>(received.size()), 20000), 0);
  size_t wrong = 0;
  for (size_t i = 0; i < received.size(); ++i) wrong += received[i] != PatternAt(i);
  EXPECT_EQ(wrong, 0u);

  // The link is still in step after it.
  ASSERT_NE(link.send_command(0x52, 1, 0, 5000), 0);
  ASSERT_NE(link.receive_reply(&word, &value, 5000), 0);
  EXPECT_EQ(value, 0x03122960u);
  link.close();
}

TEST(Transfer, ATerminalThatHangsUpMidBlockFailsTheReceive) {
  const auto terminal = StartTerminal(BulkTerminal().With({"--close-after", "1000000"}));
  const TransportCalls& link = Transport();
  link.select_machine(12);
  ASSERT_NE(link.open_tcp(kLoopback, terminal->Port(), 0, 1, 0), 0);
  ASSERT_NE(link.send_command(kBulkCommand, 0, 0, 5000), 0);
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_NE(link.receive_reply(&word, &value, 5000), 0);
  std::vector<uint8_t> received(kBulkBytes);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.receive_block(received.data(), static_cast<int32_t>(received.size()), 5000), 0);
  // Bounded, not measured: a vanished peer ends the wait, or the time-out does.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  link.close();
}

TEST(Transfer, TwoThreadsRunExchangesOnTwoMachinesAtOnce) {
  const auto first = StartTerminal(Family(3, 0x312));
  const auto second = StartTerminal(Family(11, 0x21));
  ASSERT_NE(ConnectTcp(1, *first), 0);
  ASSERT_NE(ConnectTcp(2, *second), 0);

  std::atomic<int> mismatches{0};
  auto run = [&](int32_t machine, uint32_t code) {
    const TransportCalls& link = Transport();
    // The current machine belongs to this thread alone.
    link.select_machine(machine);
    for (int i = 0; i < 300; ++i) {
      uint16_t word = 0;
      uint32_t value = 0;
      if (link.send_command(0x52, 1, 0, 5000) == 0 ||
          link.receive_reply(&word, &value, 5000) == 0 || word != 1 || value != code) {
        ++mismatches;
      }
    }
  };
  std::thread one(run, 1, 0x03122960u);
  std::thread two(run, 2, 0x0021A500u);
  one.join();
  two.join();
  EXPECT_EQ(mismatches.load(), 0);
  _Disconnect(1);
  _Disconnect(2);
}

TEST(Transfer, TwoThreadsConnectAndDisconnectAtOnce) {
  const auto first = StartTerminal(Family(2, 5));
  const auto second = StartTerminal(Family(8, 6));
  std::atomic<int> failures{0};
  auto run = [&](int32_t machine, const Terminal& terminal) {
    for (int i = 0; i < 20; ++i) {
      if (ConnectTcp(machine, terminal) == 0 || LastError(machine) != 0) ++failures;
      _Disconnect(machine);
    }
  };
  std::thread one(run, 1, std::cref(*first));
  std::thread two(run, 2, std::cref(*second));
  one.join();
  two.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace e2e
