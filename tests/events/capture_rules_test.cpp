// The start and stop rules that involve the rest of the library: the relay
// preparation that shares SetupBusy, and serial ports that are not there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

TEST_F(CaptureRules, AStopDuringARelayPreparationDoesNothing) {
  EventRecorder recorder(2);
  const uint16_t port = FreeUdpPort();
  ASSERT_EQ(_StartEventCapture(0, 0, port, &EventRecorder::Callback, recorder.UserValue()), 1);

  fake_hold(kFakePrepareP2p, 1500);
  std::thread preparing([] {
    Bstr device(u"1a2b");
    Bstr relay(u"127.0.0.1");
    _PrepareP2p(device.get(), relay.get(), 7000, 0, 0, 0, 0, 0, 0, 0);
  });
  // Once the transport has the call, the preparation holds SetupBusy.
  for (int i = 0; i < 1000 && fake_call_count() == 0; ++i) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(fake_call_count(), 1u);
  _StopEventCapture();
  EXPECT_EQ(_StartEventCapture(0, 0, FreeUdpPort(), &EventRecorder::Callback, 0), 0);
  TolvaEventCounts counts{};
  EXPECT_EQ(TolvaGetEventCounts(&counts), 0) << "busy as well";

  // Still capturing.
  LoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, Frame({'p', 0})));
  EXPECT_TRUE(recorder.WaitFor(1));
  preparing.join();
  _StopEventCapture();
  ASSERT_TRUE(sender.Send(port, Frame({'q', 0})));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(recorder.Events().size(), 1u) << "stopped once the preparation ended";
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
