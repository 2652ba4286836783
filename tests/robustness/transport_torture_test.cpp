// Torture over the transport: every export that talks to a terminal is run
// once to count its transport calls, then once more for each of them with
// exactly that call failing. A failed send must end the export with its
// failure value and last error 2, a failed receive with 3 (a failed select
// or close changes nothing the export relies on), and the export must work
// again right after. The sanitizer builds check that no path leaks or
// touches memory it should not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "robustness/export_calls.h"

namespace {

constexpr int32_t kMachine = 4;
constexpr uint32_t kFamily8 = 0x00083600;

// What the last error must say when this traced call failed; -1 when its
// failure is not the export's concern.
int32_t ExpectedLastError(const std::string& call) {
  if (call.rfind("send_", 0) == 0) return TOLVA_SEND_FAILED;
  if (call.rfind("receive_", 0) == 0) return TOLVA_RECEIVE_FAILED;
  return -1;
}

class TransportTortureTest : public FakeTransportTest {};

TEST_F(TransportTortureTest, EveryFailingCallEndsTheExportCleanly) {
  for (const robustness::ExportCall& call : robustness::ExchangeCalls()) {
    ConnectIdentified(kMachine, kFamily8);
    const int32_t clean_result = call.run(kMachine);
    const int32_t clean_error = LastError(kMachine);
    const std::vector<std::string> clean_trace = fake::Trace();
    for (size_t k = 0; k < clean_trace.size(); ++k) {
      fake::Reset();
      fake_fail_call(static_cast<int32_t>(k));
      const int32_t result = call.run(kMachine);
      const std::string failed = clean_trace[k];
      const int32_t expected = ExpectedLastError(failed);
      if (expected < 0) {
        EXPECT_EQ(result, clean_result) << call.name << " with " << failed << " failing";
      } else {
        EXPECT_EQ(result, call.failure) << call.name << " with " << failed << " failing";
        EXPECT_EQ(LastError(kMachine), expected) << call.name << " with " << failed << " failing";
        // Nothing after the failed call: an export stops at its first failure.
        EXPECT_EQ(fake::Trace().size(), k + 1) << call.name << " with " << failed << " failing";
      }
      fake::Reset();
      EXPECT_EQ(call.run(kMachine), clean_result) << call.name << " after " << failed;
      EXPECT_EQ(LastError(kMachine), clean_error) << call.name << " after " << failed;
    }
    _DisconnectAll();
    fake::Reset();
  }
}

}  // namespace
