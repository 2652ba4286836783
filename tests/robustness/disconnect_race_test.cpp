// A host that disconnects a machine while another thread's call on it runs
// has broken the rule of one call per machine at a time; the library must
// still not turn that into undefined behaviour. Each export below is held in
// its first transport call (which then fails) while the main thread
// disconnects the machine, so that both threads write the machine's
// LastError with nothing ordering the writes: the TSan build reports any
// such access that is not atomic, the ASan build any use of freed memory.
// The exports that answer locally, and the connects, race a disconnect too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "robustness/export_calls.h"
#include "support/bstr.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t kMachine = 9;
constexpr int32_t kHoldMs = 20;

class DisconnectRaceTest : public FakeTransportTest, public ::testing::WithParamInterface<bool> {};

// Waits until the transport has been asked for `call` (a trace line's
// name), so that the disconnect lands while the export is inside the
// transport.
void WaitForCall(const std::string& call) {
  for (int i = 0; i < 2000; ++i) {
    for (const std::string& line : fake::Trace()) {
      if (line.rfind(call + "(", 0) == 0) return;
    }
    std::this_thread::sleep_for(1ms);
  }
  FAIL() << "the export never called " << call;
}

void Disconnect(bool all) {
  if (all) {
    _DisconnectAll();
  } else {
    _Disconnect(kMachine);
  }
}

TEST_P(DisconnectRaceTest, EveryExchangeSurvivesADisconnectInTheMiddle) {
  const bool disconnect_all = GetParam();
  for (const robustness::ExportCall& call : robustness::ExchangeCalls()) {
    ConnectIdentified(kMachine, 0x00083600);  // family 8: every variant has a command
    fake::Fail(kFakeSendCommand);
    fake_hold(kFakeSendCommand, kHoldMs);
    int32_t result = -100;
    std::thread caller([&] { result = call.run(kMachine); });
    WaitForCall("send_command");
    Disconnect(disconnect_all);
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

// The exports that answer from what the machine holds, called over and over
// while the machine goes away: each call sees it whole or not at all.
TEST_P(DisconnectRaceTest, EveryLocalCallSurvivesADisconnect) {
  const bool disconnect_all = GetParam();
  for (const robustness::ExportCall& call : robustness::LocalCalls()) {
    ConnectIdentified(kMachine, 0x00083600);
    std::atomic<bool> started{false};
    std::thread caller([&] {
      started = true;
      for (int i = 0; i < 200; ++i) call.run(kMachine);
    });
    while (!started) std::this_thread::yield();
    Disconnect(disconnect_all);
    caller.join();
    EXPECT_EQ(call.run(kMachine), call.failure) << call.name << ": the machine is gone";
    ConnectIdentified(kMachine, 0x00083600);
    EXPECT_EQ(_GetInternalFwVer(kMachine), 8) << call.name;
    _DisconnectAll();
    fake::Reset();
  }
}

// A connect held in the transport's open while the host disconnects the
// number it is connecting: whichever wins, nothing is torn or freed under
// the other, and the number connects afterwards.
TEST_P(DisconnectRaceTest, EveryConnectSurvivesADisconnectInTheMiddle) {
  const bool disconnect_all = GetParam();
  struct ConnectCase {
    const char* name;
    int32_t open;
    const char* open_call;
    std::function<int32_t()> connect;
  };
  testing_support::Bstr address(u"10.0.0.1");
  const std::vector<ConnectCase> cases = {
      {"_ConnectTcpip", kFakeOpenTcp, "open_tcp",
       [&] { return _ConnectTcpip(kMachine, address.get(), 5005, 0); }},
      {"_ConnectSerial", kFakeOpenSerial, "open_serial",
       [] { return _ConnectSerial(kMachine, 1, 0); }},
  };
  for (const ConnectCase& c : cases) {
    fake::Reply(1, 0x00083600);
    fake_hold(c.open, kHoldMs);
    std::thread caller([&] { c.connect(); });
    WaitForCall(c.open_call);
    Disconnect(disconnect_all);
    caller.join();
    _DisconnectAll();
    fake::Reset();
    ConnectIdentified(kMachine, 0x00083600);
    EXPECT_EQ(_GetInternalFwVer(kMachine), 8) << c.name;
    _DisconnectAll();
    fake::Reset();
  }
}

INSTANTIATE_TEST_SUITE_P(DisconnectAndDisconnectAll, DisconnectRaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& which) {
                           return which.param ? "DisconnectAll" : "Disconnect";
                         });

}  // namespace
