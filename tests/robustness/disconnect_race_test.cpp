// A host that disconnects a machine while another thread's call on it runs
// has broken the rule of one call per machine at a time; the library must
// still not turn that into undefined behaviour. Each export below is held in
// its first transport call (which then fails) while the main thread
// disconnects the machine, so that both threads write the machine's
// LastError with nothing ordering the writes: the TSan build reports any
// such access that is not atomic, the ASan build any use of freed memory.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_transport/fake_fixture.h"
#include "robustness/export_calls.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t kMachine = 9;
constexpr int32_t kHoldMs = 20;

class DisconnectRaceTest : public FakeTransportTest, public ::testing::WithParamInterface<bool> {};

// Waits until the transport has been asked to send the command, so that the
// disconnect lands while the call is inside the transport.
void WaitForCommand() {
  for (int i = 0; i < 2000; ++i) {
    for (const std::string& line : fake::Trace()) {
      if (line.rfind("send_command", 0) == 0) return;
    }
    std::this_thread::sleep_for(1ms);
  }
  FAIL() << "the export never sent its command";
}

TEST_P(DisconnectRaceTest, EveryExchangeSurvivesADisconnectInTheMiddle) {
  const bool disconnect_all = GetParam();
  for (const robustness::ExportCall& call : robustness::ExchangeCalls()) {
    ConnectIdentified(kMachine, 0x00083600);  // family 8: every variant has a command
    fake::Fail(kFakeSendCommand);
    fake_hold(kFakeSendCommand, kHoldMs);
    int32_t result = -100;
    std::thread caller([&] { result = call.run(kMachine); });
    WaitForCommand();
    if (disconnect_all) {
      _DisconnectAll();
    } else {
      _Disconnect(kMachine);
    }
    caller.join();
    EXPECT_EQ(result, call.failure) << call.name;
    EXPECT_EQ(LastError(kMachine), 5) << call.name << ": the machine is gone";
    fake::Reset();
    // The number is free again and works.
    ConnectIdentified(kMachine, 0x00083600);
    EXPECT_EQ(_GetInternalFwVer(kMachine), 8) << call.name;
    _DisconnectAll();
    fake::Reset();
  }
}

INSTANTIATE_TEST_SUITE_P(DisconnectAndDisconnectAll, DisconnectRaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& which) {
                           return which.param ? "DisconnectAll" : "Disconnect";
                         });

}  // namespace
