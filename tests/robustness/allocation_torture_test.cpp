// Torture over memory: every export that talks to a terminal, and each
// connect, is run once to count the allocations it makes (operator new, the
// BSTRs and SAFEARRAYs it hands out), then once more for each of them with
// exactly that one failing. An export must then return its failure value
// with last error 5 (not done), a connect 0 with no machine left, and the
// same call must work right after. The sanitizer builds check that no path
// leaks (LSan at exit) or touches memory it should not.
#include <gtest/gtest.h>
#include <tvlink.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "robustness/connect_cases.h"
#include "robustness/export_calls.h"
#include "robustness/failing_allocator.h"
#include "robustness/record_reads.h"
#include "support/bstr.h"
#include "support/last_error.h"

namespace {

constexpr int32_t kMachine = 4;
constexpr uint32_t kFamily8 = 0x00083600;

class AllocationTortureTest : public FakeTransportTest {};

int32_t CountedRun(const robustness::ExportCall& call, int64_t fail_at, int64_t* allocations) {
  torture::Arm(fail_at);
  const int32_t result = call.run(kMachine);
  const int64_t counted = torture::Disarm();
  if (allocations != nullptr) *allocations = counted;
  return result;
}

TEST_F(AllocationTortureTest, TheHarnessFailsTheStringAnExportHandsOut) {
  ConnectIdentified(kMachine, kFamily8);
  BSTR serial = nullptr;
  torture::Arm(0);
  const int32_t result = _GetSerialNumber(kMachine, &serial);
  const int64_t counted = torture::Disarm();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(serial, nullptr);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(LastError(kMachine), TOLVA_NOT_DONE);
}

// Counts call's allocations in one run, then runs it once for each with
// that one failing; script (when given) queues the terminal's answers
// before each run.
void TortureEachAllocation(const robustness::ExportCall& call,
                           const std::function<void()>& script) {
  const auto answer = [&] {
    if (script) script();
  };
  answer();
  int64_t allocations = 0;
  const int32_t clean_result = CountedRun(call, -1, &allocations);
  const int32_t clean_error = testing_support::LastError(kMachine);
  for (int64_t k = 0; k < allocations; ++k) {
    fake::Reset();
    answer();
    const std::string failed = " with allocation " + std::to_string(k) + " failing";
    EXPECT_EQ(CountedRun(call, k, nullptr), call.failure) << call.name << failed;
    EXPECT_EQ(testing_support::LastError(kMachine), TOLVA_NOT_DONE) << call.name << failed;
    fake::Reset();
    answer();
    EXPECT_EQ(call.run(kMachine), clean_result) << call.name << " after" << failed;
    EXPECT_EQ(testing_support::LastError(kMachine), clean_error) << call.name << " after" << failed;
  }
}

TEST_F(AllocationTortureTest, EveryFailingAllocationEndsTheExportCleanly) {
  for (const robustness::ExportCall& call : robustness::ExchangeCalls()) {
    ConnectIdentified(kMachine, kFamily8);
    TortureEachAllocation(call, nullptr);
    _DisconnectAll();
    fake::Reset();
  }
  // The reads once more with records to bring.
  for (const robustness::ScriptedCall& read : robustness::RecordReads()) {
    ConnectIdentified(kMachine, kFamily8);
    TortureEachAllocation(read.call, read.script);
    _DisconnectAll();
    fake::Reset();
  }
}

TEST_F(AllocationTortureTest, EveryFailingAllocationLeavesNoMachine) {
  const std::vector<robustness::ConnectCase> cases = robustness::ConnectCases(kMachine, kFamily8);
  for (const robustness::ConnectCase& c : cases) {
    c.script();
    torture::Arm(-1);
    const int32_t clean_result = c.connect();
    const int64_t allocations = torture::Disarm();
    ASSERT_NE(clean_result, 0) << c.name;
    _DisconnectAll();
    for (int64_t k = 0; k < allocations; ++k) {
      const std::string failed = " with allocation " + std::to_string(k) + " failing";
      fake::Reset();
      c.script();
      torture::Arm(k);
      const int32_t result = c.connect();
      torture::Disarm();
      EXPECT_EQ(result, 0) << c.name << failed;
      int32_t code = 0;
      EXPECT_EQ(_GetLastError(c.machine, &code), 0) << c.name << failed << ": a machine is left";
      if (c.must_close_link) {
        EXPECT_FALSE(robustness::LeavesLinkOpen(fake::Trace())) << c.name << failed;
      }
      fake::Reset();
      c.script();
      EXPECT_EQ(c.connect(), clean_result) << c.name << " after" << failed;
      _DisconnectAll();
    }
    fake::Reset();
  }
}

}  // namespace
