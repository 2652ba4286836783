// Capture over UDP through the exports, with datagrams sent over loopback.
#include <gtest/gtest.h>
#include <tolva.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "events/event_recorder.h"
#include "events/loopback_sender.h"

namespace {

using namespace events_test;
using namespace std::chrono_literals;

const std::vector<uint8_t> kWorked{0xA5, 0x5A, 0x01, 0x02, 0x41, 0x42, 0x43, 0x44, 0x0C, 0x02};

class UdpCapture : public ::testing::Test {
 protected:
  void TearDown() override { _StopEventCapture(); }
  bool Start(EventRecorder& recorder, uint32_t filter = 0) {
    port_ = FreeUdpPort();
    return _StartEventCapture(0, static_cast<int32_t>(filter), port_, &EventRecorder::Callback,
                              recorder.UserValue()) == 1;
  }
  uint16_t port_ = 0;
};

TEST_F(UdpCapture, HandsTheWorkedDatagramToTheCallback) {
  EventRecorder recorder(5);
  ASSERT_TRUE(Start(recorder));
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port_, kWorked));
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.Events()[0], (std::vector<uint8_t>{'A', 'B', 'C', 'D', 0x00}));
  const TolvaEventCounts counts = Counts();
  EXPECT_EQ(counts.received, 1u);
  EXPECT_EQ(counts.delivered, 1u);
}

// Each bad datagram is followed by a good one; the good ones alone arrive,
// and each drop is counted under its reason.
TEST_F(UdpCapture, DropsWhatIsNotAFrame) {
  EventRecorder recorder(2);
  ASSERT_TRUE(Start(recorder, kLoopback));  // a filter that takes the sender
  LoopbackSender taken;
  std::vector<uint8_t> changed(kWorked);
  changed[7] = 0x45;
  std::vector<uint8_t> bad_magic(kWorked);
  bad_magic[1] = 0x5B;
  // A frame whose checksum is right but which does not fit in 512 bytes.
  const std::vector<uint8_t> long_frame = Frame(std::vector<uint8_t>(600, 'L'));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t TolvaEventCounts::*counter;
  } drops[] = {
      {"one payload byte changed", changed, &TolvaEventCounts::bad_frame},
      {"wrong magic", bad_magic, &TolvaEventCounts::bad_frame},
      {"five bytes", {0xA5, 0x5A, 0x01, 0x02, 0x02}, &TolvaEventCounts::too_short},
      {"empty", {}, &TolvaEventCounts::too_short},
      {"longer than 512 bytes", long_frame, &TolvaEventCounts::too_long},
  };
  size_t expected = 0;
  for (const auto& drop : drops) {
    const TolvaEventCounts before = Counts();
    ASSERT_TRUE(taken.Send(port_, drop.bytes)) << drop.name;
    const auto marker = Frame({static_cast<uint8_t>('a' + expected), 0});
    ASSERT_TRUE(taken.Send(port_, marker));
    ASSERT_TRUE(recorder.WaitFor(++expected)) << drop.name;
    EXPECT_EQ(recorder.Events().size(), expected) << drop.name;
    EXPECT_EQ(recorder.Events().back()[0], 'a' + expected - 1) << drop.name;
    const TolvaEventCounts after = Counts();
    EXPECT_EQ(after.*drop.counter, before.*drop.counter + 1) << drop.name;
    EXPECT_EQ(after.received, before.received + 2) << drop.name;
  }
  // A 512-byte datagram is the largest that fits.
  const auto largest = Frame(std::vector<uint8_t>(506, 'M'));
  ASSERT_EQ(largest.size(), 512u);
  ASSERT_TRUE(taken.Send(port_, largest));
  ASSERT_TRUE(recorder.WaitFor(++expected));
  EXPECT_EQ(recorder.Events().back()[0], 'M');
}

// Under wine a socket cannot send from 127.0.0.2 (it is bound to any
// address instead), so the sender is 127.0.0.1 and the filter another.
TEST_F(UdpCapture, DropsFramesFromOtherSenders) {
  EventRecorder recorder(1);
  ASSERT_TRUE(Start(recorder, 0x7F000002));
  LoopbackSender sender;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sender.Send(port_, kWorked));
  for (int i = 0; i < 500 && Counts().received < 3; ++i) std::this_thread::sleep_for(10ms);
  const TolvaEventCounts counts = Counts();
  EXPECT_EQ(counts.received, 3u);
  EXPECT_EQ(counts.other_sender, 3u);
  EXPECT_EQ(counts.delivered, 0u);
  EXPECT_TRUE(recorder.Events().empty());
}

TEST_F(UdpCapture, StopsAndStartsAgainOnTheSamePort) {
  EventRecorder recorder(1);
  ASSERT_TRUE(Start(recorder));
  _StopEventCapture();
  _StopEventCapture();  // idle: nothing to do
  const TolvaEventCounts counts = Counts();
  EXPECT_EQ(counts.received, 0u);
  ASSERT_EQ(_StartEventCapture(0, 0, port_, &EventRecorder::Callback, recorder.UserValue()), 1);
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port_, Frame({'z', 0})));
  EXPECT_TRUE(recorder.WaitFor(1));
}

TEST_F(UdpCapture, RefusesAStartWhileOneRuns) {
  EventRecorder recorder(1);
  EXPECT_EQ(_StartEventCapture(2, 0, FreeUdpPort(), &EventRecorder::Callback, 0), 0);
  ASSERT_TRUE(Start(recorder));
  EXPECT_EQ(_StartEventCapture(0, 0, FreeUdpPort(), &EventRecorder::Callback, 0), 0);
  EXPECT_EQ(_StartEventCapture(1, 250, 0, &EventRecorder::Callback, 0), 0);
  // The first capture is untouched.
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port_, Frame({'k', 0})));
  EXPECT_TRUE(recorder.WaitFor(1));
}

TEST_F(UdpCapture, APortInUseFailsTheStartAndALaterStartWorks) {
  EventRecorder recorder(1);
  uint16_t held = 0;
  {
    LoopbackSender holder;  // bound to 127.0.0.1 on the port
    held = holder.Port();
    EXPECT_EQ(_StartEventCapture(0, 0, held, &EventRecorder::Callback, recorder.UserValue()), 0);
  }
  ASSERT_EQ(_StartEventCapture(0, 0, held, &EventRecorder::Callback, recorder.UserValue()), 1);
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(held, kWorked));
  EXPECT_TRUE(recorder.WaitFor(1));
}

TEST_F(UdpCapture, WithoutACallbackFramesAreCountedOnly) {
  port_ = FreeUdpPort();
  ASSERT_EQ(_StartEventCapture(0, 0, port_, nullptr, 0), 1);
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port_, kWorked));
  for (int i = 0; i < 500 && Counts().delivered == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(Counts().delivered, 1u);
}

// The host's callback, still running a second after the stop, finishes its
// call; no call follows, and the port is free again once it returned. Until
// then no new capture starts, so two captures' callbacks never overlap.
TEST_F(UdpCapture, ACallbackThatBlocksPastTheStop) {
  static std::atomic<int> calls{0};
  static std::atomic<bool> release{false};
  calls = 0;
  release = false;
  const auto blocking = +[](int64_t, const uint8_t*) {
    ++calls;
    while (!release) std::this_thread::sleep_for(5ms);
  };
  port_ = FreeUdpPort();
  ASSERT_EQ(_StartEventCapture(0, 0, port_, blocking, 0), 1);
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port_, kWorked));
  for (int i = 0; i < 1000 && calls == 0; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(sender.Send(port_, kWorked));  // queued behind the blocked call

  const auto before = std::chrono::steady_clock::now();
  _StopEventCapture();
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 5s);
  EventRecorder early(1);
  EXPECT_EQ(_StartEventCapture(0, 0, FreeUdpPort(), &EventRecorder::Callback, early.UserValue()), 0)
      << "the stopped capture's callback still runs";

  release = true;
  // The thread ends by itself and lets the port go; a new capture binds it.
  EventRecorder recorder(1);
  bool restarted = false;
  for (int i = 0; i < 100 && !restarted; ++i) {
    restarted =
        _StartEventCapture(0, 0, port_, &EventRecorder::Callback, recorder.UserValue()) == 1;
    if (!restarted) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(restarted);
  EXPECT_EQ(calls, 1) << "no call after the stop";
}

TEST_F(UdpCapture, AStopFromInsideTheCallback) {
  static std::atomic<int> calls{0};
  calls = 0;
  const auto stopping = +[](int64_t, const uint8_t*) {
    ++calls;
    _StopEventCapture();
  };
  port_ = FreeUdpPort();
  ASSERT_EQ(_StartEventCapture(0, 0, port_, stopping, 0), 1);
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port_, kWorked));
  ASSERT_TRUE(sender.Send(port_, kWorked));
  // The capture stops: a new start succeeds once the stop went through.
  EventRecorder recorder(1);
  bool restarted = false;
  for (int i = 0; i < 300 && !restarted; ++i) {
    restarted = _StartEventCapture(0, 0, FreeUdpPort(), &EventRecorder::Callback,
                                   recorder.UserValue()) == 1;
    if (!restarted) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(restarted);
  EXPECT_EQ(calls, 1);
}

}  // namespace
