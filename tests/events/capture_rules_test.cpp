// The start and stop rules that involve the rest of the library: the relay
// preparation that shares SetupBusy, and serial ports that are not there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "events/event_recorder.h"
#include "events/loopback_sender.h"
#include "fake_transport/fake_fixture.h"
#include "support/bstr.h"

namespace {

using namespace events_test;
using namespace std::chrono_literals;
using testing_support::Bstr;

class CaptureRules : public FakeTransportTest {
 protected:
  void TearDown() override {
    _StopEventCapture();
    FakeTransportTest::TearDown();
  }
};

// A relay preparation holds SetupBusy: a start gives up at once, the counts
// are read all the same, and a stop waits for the preparation to end, then
// stops.
TEST_F(CaptureRules, AStopDuringARelayPreparationWaitsForItThenStops) {
  EventRecorder recorder(2);
  const uint16_t port = FreeUdpPort();
  ASSERT_EQ(_StartEventCapture(0, 0, port, &EventRecorder::Callback, recorder.UserValue()), 1);

  fake_hold(kFakePrepareP2p, 1500);
  std::atomic<bool> prepared{false};
  std::thread preparing([&prepared] {
    Bstr device(u"1a2b");
    Bstr relay(u"127.0.0.1");
    _PrepareP2p(device.get(), relay.get(), 7000, 0, 0, 0, 0, 0, 0, 0);
    prepared = true;
  });
  // Once the transport has the call, the preparation holds SetupBusy.
  for (int i = 0; i < 1000 && fake_call_count() == 0; ++i) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(fake_call_count(), 1u);
  EXPECT_EQ(_StartEventCapture(0, 0, FreeUdpPort(), &EventRecorder::Callback, 0), 0);
  TolvaEventCounts counts{};
  EXPECT_EQ(TolvaGetEventCounts(&counts), 1) << "the counts never wait for a setup";

  // Still capturing.
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, Frame({'p', 0})));
  EXPECT_TRUE(recorder.WaitFor(1));
  const auto before = std::chrono::steady_clock::now();
  _StopEventCapture();
  EXPECT_GE(std::chrono::steady_clock::now() - before, 500ms) << "waited for the preparation";
  preparing.join();
  EXPECT_TRUE(prepared);
  ASSERT_TRUE(sender.Send(port, Frame({'q', 0})));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(recorder.Events().size(), 1u) << "stopped once the preparation ended";
}

// Threads reading the counts while another starts and stops: every read
// succeeds, every start and stop takes effect, and once a stop returned the
// host's callback is not called again.
TEST_F(CaptureRules, CountsReadDuringStartsAndStopsNeverHoldThemUp) {
  static std::atomic<bool> stopped{false};
  static std::atomic<int> late_calls{0};
  const auto callback = +[](int64_t, const uint8_t*) {
    if (stopped) ++late_calls;
  };
  late_calls = 0;
  std::atomic<bool> done{false};
  std::atomic<int> failed_reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!done) {
        TolvaEventCounts counts{};
        if (TolvaGetEventCounts(&counts) != 1) ++failed_reads;
      }
    });
  }
  LoopbackSender sender;
  // No ASSERT in the rounds: the readers must be joined whatever happens.
  for (int round = 0; round < 20; ++round) {
    stopped = false;
    const uint16_t port = FreeUdpPort();
    if (_StartEventCapture(0, 0, port, callback, 0) != 1) {
      ADD_FAILURE() << "round " << round << ": the start failed";
      break;
    }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(sender.Send(port, Frame({'s', 0})));
    _StopEventCapture();
    stopped = true;
    // A stop that had been lost would leave the capture delivering.
    for (int i = 0; i < 5; ++i) sender.Send(port, Frame({'t', 0}));
  }
  std::this_thread::sleep_for(50ms);
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(failed_reads, 0);
  EXPECT_EQ(late_calls, 0);
}

// Starts, stops and count reads from several threads at once (the thread
// sanitizer build watches them): a start may find another under way and
// give up, but once the last stop has returned nothing is called back.
TEST_F(CaptureRules, StartsStopsAndCountReadsFromSeveralThreads) {
  static std::atomic<bool> stopped{false};
  static std::atomic<int> late_calls{0};
  const auto callback = +[](int64_t, const uint8_t*) {
    if (stopped) ++late_calls;
  };
  stopped = false;
  late_calls = 0;
  std::atomic<int> started{0};
  std::mutex ports_lock;
  std::vector<uint16_t> ports;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      LoopbackSender sender;
      for (int round = 0; round < 15; ++round) {
        const uint16_t port = FreeUdpPort();
        if (_StartEventCapture(0, 0, port, callback, 0) == 1) {
          ++started;
          const std::lock_guard lock(ports_lock);
          ports.push_back(port);
        }
        sender.Send(port, Frame({'c', 0}));
        TolvaEventCounts counts{};
        EXPECT_EQ(TolvaGetEventCounts(&counts), 1);
        _StopEventCapture();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  _StopEventCapture();
  stopped = true;
  LoopbackSender sender;
  for (const uint16_t port : ports) sender.Send(port, Frame({'d', 0}));
  std::this_thread::sleep_for(50ms);
  EXPECT_GT(started, 0);
  EXPECT_EQ(late_calls, 0);
}

// A serial port that is not there: the thread ends at once and the start
// fails; the next start is not blocked by it.
TEST_F(CaptureRules, ASerialPortThatIsNotThere) {
#ifndef _WIN32
  setenv("TOLVA_SERIAL_PATTERN", "/nonexistent/tolva-test-port{n}", 1);
#endif
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(_StartEventCapture(1, 250, 0, &EventRecorder::Callback, 0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  // The serial-connect guard no longer holds the port.
  fake::Reset();
  _ConnectSerial(1, 250, 0);
  EXPECT_EQ(fake::Trace().at(2), "open_serial(250, 0)");

  EventRecorder recorder(1);
  ASSERT_EQ(_StartEventCapture(0, 0, FreeUdpPort(), &EventRecorder::Callback, recorder.UserValue()),
            1);
#ifndef _WIN32
  unsetenv("TOLVA_SERIAL_PATTERN");
#endif
}

}  // namespace
