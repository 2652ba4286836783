// Torture over the transport: every export that talks to a terminal is run
// once to count its transport calls, then once more for each of them with
// exactly that call failing. A failed send must end the export with its
// failure value and last error 2, a failed receive with 3 (a failed select
// or close changes nothing the export relies on), and the export must work
// again right after. The sanitizer builds check that no path leaks or
// touches memory it should not. The connects go through the same, each
// transport call of the open and the identification failing in turn. The
// reads run again with records to bring, so that their blocks fail too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "robustness/connect_cases.h"
#include "robustness/export_calls.h"
#include "robustness/record_reads.h"
#include "support/bstr.h"
#include "support/last_error.h"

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

// Runs call once to trace it, then once for each traced call with that one
// failing; script (when given) queues the terminal's answers before each run.
void TortureEachCall(const robustness::ExportCall& call, const std::function<void()>& script,
                     bool must_receive_a_block) {
  const auto answer = [&] {
    if (script) script();
  };
  answer();
  const int32_t clean_result = call.run(kMachine);
  const int32_t clean_error = testing_support::LastError(kMachine);
  const std::vector<std::string> clean_trace = fake::Trace();
  if (must_receive_a_block) {
    EXPECT_EQ(clean_error, TOLVA_OK) << call.name;
    EXPECT_NE(fake::Join(clean_trace).find("receive_block"), std::string::npos) << call.name;
  }
  for (size_t k = 0; k < clean_trace.size(); ++k) {
    fake::Reset();
    answer();
    fake_fail_call(static_cast<int32_t>(k));
    const int32_t result = call.run(kMachine);
    const std::string failed = clean_trace[k];
    const int32_t expected = ExpectedLastError(failed);
    if (expected < 0) {
      EXPECT_EQ(result, clean_result) << call.name << " with " << failed << " failing";
    } else {
      EXPECT_EQ(result, call.failure) << call.name << " with " << failed << " failing";
      EXPECT_EQ(testing_support::LastError(kMachine), expected)
          << call.name << " with " << failed << " failing";
      // Nothing after the failed call: an export stops at its first failure.
      EXPECT_EQ(fake::Trace().size(), k + 1) << call.name << " with " << failed << " failing";
    }
    fake::Reset();
    answer();
    EXPECT_EQ(call.run(kMachine), clean_result) << call.name << " after " << failed;
    EXPECT_EQ(testing_support::LastError(kMachine), clean_error)
        << call.name << " after " << failed;
  }
}

TEST_F(TransportTortureTest, EveryFailingCallEndsTheExportCleanly) {
  for (const robustness::ExportCall& call : robustness::ExchangeCalls()) {
    ConnectIdentified(kMachine, kFamily8);
    TortureEachCall(call, nullptr, false);
    _DisconnectAll();
    fake::Reset();
  }
}

// The reads once more with records to bring, so that a block (or a count
// before it) fails too.
TEST_F(TransportTortureTest, EveryFailingCallEndsAReadWithRecordsCleanly) {
  for (const robustness::ScriptedCall& read : robustness::RecordReads()) {
    ConnectIdentified(kMachine, kFamily8);
    TortureEachCall(read.call, read.script, true);
    _DisconnectAll();
    fake::Reset();
  }
}

// A connect either gives a machine that answers or none at all: a failed
// open gives 0; a failed identification gives 0 with no machine on a serial
// line, and a link served by the baseline commands over TCP and the relay. A
// relay link that gives no machine is closed again.
TEST_F(TransportTortureTest, EveryFailingCallLeavesAMachineOrNone) {
  const std::vector<robustness::ConnectCase> cases = robustness::ConnectCases(kMachine, kFamily8);
  for (const robustness::ConnectCase& c : cases) {
    fake::Reset();
    c.script();
    const int32_t clean_result = c.connect();
    const std::vector<std::string> clean_trace = fake::Trace();
    ASSERT_NE(clean_result, 0) << c.name;
    _DisconnectAll();
    for (size_t k = 0; k < clean_trace.size(); ++k) {
      const std::string failed = " with " + clean_trace[k] + " failing";
      fake::Reset();
      c.script();
      fake_fail_call(static_cast<int32_t>(k));
      const int32_t result = c.connect();
      const std::vector<std::string> trace = fake::Trace();
      const bool known = testing_support::Known(c.machine);
      const bool open_failed = clean_trace[k].rfind("open_", 0) == 0;
      if (open_failed) {
        EXPECT_EQ(result, 0) << c.name << failed;
      }
      if (result == 0) {
        EXPECT_FALSE(known) << c.name << failed << ": a machine is left";
        if (c.must_close_link && !open_failed) {
          EXPECT_FALSE(robustness::LeavesLinkOpen(trace)) << c.name << failed;
        }
      } else {
        EXPECT_EQ(result, clean_result) << c.name << failed;
        EXPECT_TRUE(known) << c.name << failed << ": connected, but no machine";
      }
      _DisconnectAll();
      fake::Reset();
      c.script();
      EXPECT_EQ(c.connect(), clean_result) << c.name << " after" << failed;
      _DisconnectAll();
    }
  }
  fake::Reset();
}

}  // namespace
