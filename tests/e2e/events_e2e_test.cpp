// Events pushed by a simulated terminal reach the host's callback: over UDP
// on loopback and on the terminal's serial line (a pseudo-terminal, under
// wine a COM port mapped to it).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Gathers event texts for the tests. The library's callback appends and the test's thread waits
// and reads, so one mutex guards the list and the condition variable announces each addition.
class Events {
 public:
  // Static so that it fits a plain function pointer; the object comes back through user_value. The
  // payload is read up to its terminating zero and copied, so the text doesn't depend on the
  // library's buffer after the return.
  static void Callback(int64_t user_value, const uint8_t* payload) {
    auto* self = reinterpret_cast<Events*>(static_cast<intptr_t>(user_value));
    std::lock_guard lock(self->mutex_);
    self->texts_.emplace_back(reinterpret_cast<const char*>(payload));
    self->changed_.notify_all();
  }
  int64_t UserValue() { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }
  // Returns true once at least count texts are held, including those that came before the call,
  // and false when the limit runs out. More may still arrive afterwards.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = 20s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return texts_.size() >= count; });
  }
  // Returns a copy made under the lock, so a test can index it while further events are being
  // appended.
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
};

TolvaEventCounts Counts() {
  TolvaEventCounts counts{};
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(TolvaGetEventCounts(&counts), 1);
  return counts;
}

// A UDP capture on a port that was free: a port in use fails the start.
uint16_t StartUdpCapture(Events& events) {
  std::mt19937 pick(std::random_device{}());
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Ports run from 20000 to 49999: a pick of 65000 leaves 5000 and gives port 25000.
    const auto port = static_cast<uint16_t>(20000 + pick() % 30000);
    if (_StartEventCapture(0, 0, port, &Events::Callback, events.UserValue()) == 1) return port;
  }
  // Fifty failed starts give 0, which the callers assert against before they start a terminal.
  return 0;
}

// What the terminal's general log says of record i, as its events say it.
std::string PunchText(const json& state, size_t i) {
  const json& record = state["general_log"]["records"].at(i);
  // A record without verify or status counts as verify 1 and status 0, so one with only a time and
  // enroll 7 ends in "enroll 7 verify 1 status 0".
  return record["time"].get<std::string>() + " enroll " +
         std::to_string(record["enroll"].get<int>()) + " verify " +
         std::to_string(record.value("verify", 1)) + " status " +
         std::to_string(record.value("status", 0));
}

class EventsEndToEnd : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test early, so the next test doesn't meet an open
  // capture or connection.
  void TearDown() override {
    _StopEventCapture();
    _DisconnectAll();
  }
};

TEST_F(EventsEndToEnd, ABurstOverUdpArrivesWhole) {
  Events events;
  // The capture starts first: the terminal needs its port as a flag, and datagrams sent before
  // anyone listens would be lost.
  const uint16_t port = StartUdpCapture(events);
  ASSERT_NE(port, 0);
  constexpr size_t kBurst = 500;
  const auto terminal = StartTerminal(Family(3, 0x312).With(
      {"--push-udp", "127.0.0.1:" + std::to_string(port), "--push-burst", std::to_string(kBurst)}));
  ASSERT_TRUE(events.WaitFor(kBurst)) << events.Texts().size() << " arrived";
  const json state = terminal->State();
  const auto texts = events.Texts();
  EXPECT_EQ(texts.front(), PunchText(state, 0)) << "each event is a punch of the log";
  EXPECT_EQ(texts.back(), PunchText(state, kBurst - 1));
  const TolvaEventCounts counts = Counts();
  EXPECT_EQ(counts.received, kBurst);
  EXPECT_EQ(counts.delivered, kBurst);
  EXPECT_EQ(counts.overflow, 0u);
}

TEST_F(EventsEndToEnd, DamagedDatagramsAreDroppedAndCounted) {
  Events events;
  const uint16_t port = StartUdpCapture(events);
  ASSERT_NE(port, 0);
  const auto terminal = StartTerminal(
      Family(3, 0x312).With({"--push-udp", "127.0.0.1:" + std::to_string(port), "--push-burst", "6",
                             "--push-fault", "bad-checksum:1", "--push-fault", "bad-magic:2",
                             "--push-fault", "short:3", "--push-fault", "long:4"}));
  ASSERT_TRUE(events.WaitFor(2));
  // Damaged datagrams cause no callback, so WaitFor cannot see them; the received counter is
  // polled instead, for about two seconds at most.
  for (int i = 0; i < 200 && Counts().received < 6; ++i) std::this_thread::sleep_for(10ms);
  const json state = terminal->State();
  // Faults hit events 1 to 4 of the six, which leaves 0 and 5.
  EXPECT_EQ(events.Texts(), (std::vector<std::string>{PunchText(state, 0), PunchText(state, 5)}));
  const TolvaEventCounts counts = Counts();
  EXPECT_EQ(counts.received, 6u);
  // The bad checksum and the bad magic share this counter; with one short, one long and two
  // delivered, that makes the six received.
  EXPECT_EQ(counts.bad_frame, 2u);
  EXPECT_EQ(counts.too_short, 1u);
  EXPECT_EQ(counts.too_long, 1u);
}

// The line starts in the middle of a frame and falls silent inside another:
// only that one is lost.
TEST_F(EventsEndToEnd, SerialFramesGetBackInStep) {
  const SerialPort port(5);
  const auto terminal = StartTerminal(
      Family(3, 0x312)
          .With(port.PushPtyFlags())
          .With({"--push-burst", "5", "--push-fault", "mid-frame:0", "--push-fault", "gap:2"}));
  Events events;
  ASSERT_EQ(_StartEventCapture(1, port.Number(), 115200, &Events::Callback, events.UserValue()), 1);
  ASSERT_TRUE(events.WaitFor(4));
  // Gives a possible extra text time to arrive before the copy is taken, so that the upper bound
  // below means something.
  std::this_thread::sleep_for(200ms);
  const json state = terminal->State();
  const auto texts = events.Texts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], PunchText(state, 0));
  EXPECT_EQ(texts[1], PunchText(state, 1));
  // Record 2 is lost in the gap, so 3 and 4 are counted from the end: with four texts this is
  // index 2, with a fifth in between it is index 3.
  EXPECT_EQ(texts[texts.size() - 2], PunchText(state, 3));
  EXPECT_EQ(texts.back(), PunchText(state, 4));
  EXPECT_LE(texts.size(), 5u);
}

TEST_F(EventsEndToEnd, ASerialCaptureHoldsItsPortAgainstConnects) {
  const SerialPort events_port(3), terminal_port(4);
  const auto pusher = StartTerminal(Family(3, 0x312).With(events_port.PushPtyFlags()));
  const auto terminal = StartTerminal(Family(3, 0x312).With(terminal_port.PtyFlags()));
  // No callback is given, since this test needs only the port to be held, not the events.
  ASSERT_EQ(_StartEventCapture(1, events_port.Number(), 0, nullptr, 0), 1);
  EXPECT_EQ(_ConnectSerial(1, events_port.Number(), 0), 0);
  EXPECT_FALSE(Known(1));
  // The refusal concerns the captured port alone: another machine still connects on a second port
  // while the capture runs.
  EXPECT_EQ(_ConnectSerial(2, terminal_port.Number(), 0), 1);
  EXPECT_EQ(_GetInternalFwVer(2), 0x312);
}

}  // namespace
}  // namespace e2e
