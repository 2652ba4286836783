// A terminal on a serial line that misbehaves mid-call: silent after it
// acknowledged a command, silent before it acknowledges one, gone in the
// middle of a block, late with a reply, or sending a damaged reply. Every
// call must come back within its time-out plus a quarter, with the reason in
// LastError, and the next call (on the same line, or on a terminal that
// takes the line after) must work. The slowest case is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "e2e/fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr int32_t kTimeOutMs = 5000;  // every call below waits at most this for the terminal
// A quarter of slack: a loaded two-core CI machine schedules late, and a
// call that waited one time-out too many still lands far past it.
constexpr int32_t kBoundMs = kTimeOutMs + kTimeOutMs / 4;

class SerialFaults : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    std::cout << "slowest failing serial call: " << worst_.count() << " ms (bound " << kBoundMs
              << " ms)\n";
    ::testing::Test::RecordProperty("slowest_failing_call_ms", static_cast<int>(worst_.count()));
  }

  // Runs call, checks that it fails with last error `error` within the
  // bound, and keeps the slowest.
  void ExpectTimedFailure(const char* what, const std::function<int32_t()>& call, int32_t error) {
    const auto start = Clock::now();
    const int32_t result = call();
    const auto took = std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
    worst_ = std::max(worst_, took);
    EXPECT_EQ(result, 0) << what;
    EXPECT_EQ(LastError(kMachine), error) << what;
    EXPECT_LE(took.count(), kBoundMs) << what;
  }

  // The next terminal on the line answers.
  void ExpectTheLineServesAgain() {
    _Disconnect(kMachine);
    const auto healthy = StartTerminal(Family(3, 0x312).With(port_.PtyFlags()));
    ASSERT_EQ(_ConnectSerial(kMachine, port_.Number(), 0), 1);
    int32_t users = -1;
    EXPECT_EQ(_GetDeviceStatus(kMachine, 1, &users), 1);
    EXPECT_EQ(LastError(kMachine), 0);
    _Disconnect(kMachine);
  }

  std::unique_ptr<Terminal> Start(const std::vector<std::string>& faults,
                                  const json& state = json::object()) {
    return StartTerminal(Family(3, 0x312).With(port_.PtyFlags()).With(faults), state);
  }

  static int32_t Status() {
    int32_t value = 0;
    return _GetDeviceStatus(kMachine, 1, &value);
  }

  const SerialPort port_{6};
  static inline Milliseconds worst_{0};
};

TEST_F(SerialFaults, ASilentTerminalFailsEachCallWithinItsTimeOut) {
  // Packet 0 is the connect's identification reply; after it the terminal
  // writes nothing: the next command is acknowledged but never answered,
  // and the one after is not even acknowledged.
  const auto terminal = Start({"--silent-after", "1"});
  ASSERT_EQ(_ConnectSerial(kMachine, port_.Number(), 0), 1);
  ExpectTimedFailure("the reply never comes", Status, TOLVA_RECEIVE_FAILED);
  ExpectTimedFailure("the command is never acknowledged", Status, TOLVA_SEND_FAILED);
  ExpectTheLineServesAgain();
}

TEST_F(SerialFaults, ATerminalGoneInTheMiddleOfABlockFailsTheRead) {
  // A log of some hundred kilobytes; the terminal stops writing 50,000
  // bytes into its session, well inside the block.
  const json state = {{"general_log", {{"generate", {{"count", 20000}, {"seed", 3}}}}}};
  const auto terminal = Start({"--close-after", "50000"}, state);
  ASSERT_EQ(_ConnectSerial(kMachine, port_.Number(), 0), 1);
  ExpectTimedFailure(
      "the block stops", [] { return _ReadAllGLogData(kMachine); }, TOLVA_RECEIVE_FAILED);
  ExpectTheLineServesAgain();
}

TEST_F(SerialFaults, AReplyLaterThanTheTimeOutIsNotTakenForTheNext) {
  // Command 1 (the first after identification) is answered 6.5 s late.
  const auto terminal = Start({"--late-reply", "1:6500"});
  ASSERT_EQ(_ConnectSerial(kMachine, port_.Number(), 0), 1);
  // The late answer would be 50000 (free user places), the next one's is 0
  // (administrators).
  ExpectTimedFailure(
      "the reply is late",
      [] {
        int32_t free_places = 0;
        return _GetDeviceStatus(kMachine, 9, &free_places);
      },
      TOLVA_RECEIVE_FAILED);
  // Let the late reply reach the line; the next command must not take it.
  std::this_thread::sleep_for(Milliseconds(2000));
  int32_t administrators = -1;
  EXPECT_EQ(_GetDeviceStatus(kMachine, 1, &administrators), 1);
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_EQ(administrators, 0);
  _Disconnect(kMachine);
}

TEST_F(SerialFaults, ADamagedReplyIsRepairedWellWithinTheTimeOut) {
  const auto terminal = Start({"--corrupt-packet", "1"});
  ASSERT_EQ(_ConnectSerial(kMachine, port_.Number(), 0), 1);
  const auto start = Clock::now();
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_LE(std::chrono::duration_cast<Milliseconds>(Clock::now() - start).count(), kBoundMs);
  _Disconnect(kMachine);
}

}  // namespace
}  // namespace e2e
