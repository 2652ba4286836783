// On Linux the system says how many datagrams a full receive queue cost;
// with those counted, nothing sent goes unaccounted for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "events/event_recorder.h"
#include "events/loopback_sender.h"

namespace {

using namespace events_test;
using namespace std::chrono_literals;

TEST(UdpCaptureOverflow, CountsWhatAFullQueueLost) {
  static std::atomic<bool> release{false};
  static std::atomic<int> calls{0};
  release = false;
  calls = 0;
  const auto blocking = +[](int64_t, const uint8_t*) {
    ++calls;
    while (!release) std::this_thread::sleep_for(2ms);
  };
  setenv("TOLVA_EVENT_RECEIVE_BUFFER", "4096", 1);  // room for a few datagrams only
  const uint16_t port = FreeUdpPort();
  ASSERT_EQ(_StartEventCapture(0, 0, port, blocking, 0), 1);
  unsetenv("TOLVA_EVENT_RECEIVE_BUFFER");
  LoopbackSender sender;
  const auto frame = Frame(std::vector<uint8_t>(100, 'o'));
  ASSERT_TRUE(sender.Send(port, frame));
  for (int i = 0; i < 500 && calls == 0; ++i) std::this_thread::sleep_for(2ms);
  constexpr uint64_t kSent = 300;
  for (uint64_t i = 1; i < kSent; ++i) ASSERT_TRUE(sender.Send(port, frame));
  release = true;
  // The system reports the count with the next datagram it queues: one more,
  // once the queue has drained.
  uint64_t seen = 0;
  for (int i = 0; i < 500; ++i) {
    std::this_thread::sleep_for(20ms);
    const uint64_t now = Counts().received;
    if (now == seen) break;
    seen = now;
  }
  ASSERT_TRUE(sender.Send(port, frame));
  TolvaEventCounts counts{};
  for (int i = 0; i < 500; ++i) {
    counts = Counts();
    if (counts.received + counts.overflow >= kSent + 1) break;
    std::this_thread::sleep_for(5ms);
  }
  _StopEventCapture();
  counts = Counts();
  EXPECT_GT(counts.overflow, 0u);
  EXPECT_EQ(counts.received + counts.overflow, kSent + 1);
  EXPECT_EQ(counts.delivered, counts.received);
}

}  // namespace
