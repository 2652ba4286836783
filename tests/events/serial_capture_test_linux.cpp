// Capture on a serial port through the exports, the port being a
// pseudo-terminal that TOLVA_SERIAL_PATTERN leads to. (Under wine the same
// runs end to end against the simulator's pseudo-terminal.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "events/event_recorder.h"
#include "fake_transport/fake_fixture.h"

namespace {

using namespace events_test;
using namespace std::chrono_literals;

// Serial port `number` leads to a new pseudo-terminal; the test writes the
// line's bytes into its other end.
class PseudoPort {
 public:
  explicit PseudoPort(int number) {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char folder[] = "/tmp/tolva-events-serial-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no folder");
    folder_ = folder;
    setenv("TOLVA_SERIAL_PATTERN", (folder_ / "port{n}").c_str(), 1);
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("no pty");
    // The link has the name the pattern gives for this port: number 3 makes port3, which leads to
    // the slave end.
    std::filesystem::create_symlink(name, folder_ / ("port" + std::to_string(number)));
  }
  ~PseudoPort() {
    close(master_);
    close(slave_);
    std::filesystem::remove_all(folder_);
    unsetenv("TOLVA_SERIAL_PATTERN");
  }
  void Write(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // write may take only part of the bytes, so the loop goes on from where it stopped.
      const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
      ASSERT_GT(n, 0);
      sent += static_cast<size_t>(n);
    }
  }

 private:
  std::filesystem::path folder_;
  int master_ = -1, slave_ = -1;
};

// Zeros fill the payload up to 512 bytes, so the frame is 4 + 512 + 2 = 518 bytes long. The text
// may have at most 512 bytes, and a shorter one can be read back as a C string.
std::vector<uint8_t> CapturedFrame(const std::string& text) {
  std::vector<uint8_t> payload(512, 0);
  std::memcpy(payload.data(), text.data(), text.size());
  return Frame(payload);
}

class SerialCapture : public FakeTransportTest {
 protected:
  // Runs after a failed ASSERT as well, so that no capture holds the port into the next test.
  void TearDown() override {
    _StopEventCapture();
    FakeTransportTest::TearDown();
  }
};

TEST_F(SerialCapture, DeliversFramesAndGetsBackInStep) {
  PseudoPort port(3);
  // 513 keeps the whole payload and the byte behind it, which the last check reads.
  EventRecorder recorder(513);
  ASSERT_EQ(_StartEventCapture(1, 3, 0, &EventRecorder::Callback, recorder.UserValue()), 1);
  const auto first = CapturedFrame("first");
  // The line starts in the middle of a frame.
  port.Write(std::vector<uint8_t>(first.begin() + 200, first.end()));
  port.Write(CapturedFrame("second"));
  const auto whole_third = CapturedFrame("third");
  std::vector<uint8_t> third;  // a byte lost
  for (size_t i = 0; i < whole_third.size(); ++i) {
    // Without byte 100 the third frame has 517 bytes, so 518 bytes counted from its start take in
    // the first byte of the fourth. The fourth must arrive all the same.
    if (i != 100) third.push_back(whole_third[i]);
  }
  port.Write(third);
  port.Write(CapturedFrame("fourth"));
  ASSERT_TRUE(recorder.WaitFor(2));
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(events[0].data()), "second");
  EXPECT_STREQ(reinterpret_cast<const char*>(events[1].data()), "fourth");
  EXPECT_EQ(events[1][512], 0) << "the byte behind the payload";
}

TEST_F(SerialCapture, ASilenceInsideAFrameLosesThatFrameOnly) {
  PseudoPort port(3);
  EventRecorder recorder(8);
  ASSERT_EQ(_StartEventCapture(1, 3, 9600, &EventRecorder::Callback, recorder.UserValue()), 1);
  const auto cut = CapturedFrame("cut");
  // 300 of the 518 bytes go out before the silence; the other 218 follow it and hold no A5 5A that
  // could start a frame.
  port.Write(std::vector<uint8_t>(cut.begin(), cut.begin() + 300));
  std::this_thread::sleep_for(700ms);  // the line is silent for longer than 300 ms
  port.Write(std::vector<uint8_t>(cut.begin() + 300, cut.end()));
  port.Write(CapturedFrame("next"));
  ASSERT_TRUE(recorder.WaitFor(1));
  // Leaves time for a wrongly delivered extra event to show up before the events are counted.
  std::this_thread::sleep_for(100ms);
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(events[0].data()), "next");
  EXPECT_EQ(Counts().too_short, 1u);
}

TEST_F(SerialCapture, HoldsItsPortAgainstSerialConnects) {
  PseudoPort port(3);
  // User value 0 points to no recorder, so the callback must not run; this test writes nothing to
  // the line.
  ASSERT_EQ(_StartEventCapture(1, 3, 0, &EventRecorder::Callback, 0), 1);
  fake::Reset();
  EXPECT_EQ(_ConnectSerial(1, 3, 0), 0);
  EXPECT_EQ(fake_call_count(), 0u) << "refused before the transport is asked";
  fake::Reply(1, 0x00002910);
  // Another port still connects while the capture runs, so the refusal is for port 3 alone.
  EXPECT_EQ(_ConnectSerial(2, 4, 0), 1);
  EXPECT_EQ(fake::Trace().at(2), "open_serial(4, 0)");
  _StopEventCapture();
  fake::Reset();
  fake::Reply(1, 0x00002910);
  EXPECT_EQ(_ConnectSerial(3, 3, 0), 1) << "free again after the stop";
}

TEST_F(SerialCapture, ARateTheLineCannotRunFailsTheStart) {
  PseudoPort port(3);
  EXPECT_EQ(_StartEventCapture(1, 3, 12345, &EventRecorder::Callback, 0), 0);
  // The same port starts at a rate the line can run, so the failed start must not have left the
  // capture running or the port held.
  EXPECT_EQ(_StartEventCapture(1, 3, 115200, &EventRecorder::Callback, 0), 1);
}

}  // namespace
