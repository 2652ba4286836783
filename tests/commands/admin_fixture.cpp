#include "commands/admin_fixture.h"

namespace tolva::testing_admin {

void AdminTest::SetUp() {
  FakeTransportTest::SetUp();
  ConnectIdentified(kMachine, 0);
  context_ = Registry().Lookup(kMachine);
  ASSERT_TRUE(context_);
}

void AdminTest::SetFamily(int32_t type, int32_t version, int32_t line) {
  context_->DeviceType = type;
  context_->DeviceVersion = version;
  context_->DeviceLine = line;
}

std::string Calls() { return fake::Join(fake::Trace()); }

std::string Lines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

void ScriptFailure(const std::vector<int32_t>& ops, size_t failing, bool refuse) {
  for (size_t i = 0; i < failing; ++i) {
    if (ops[i] == kFakeReceiveReply) {
      fake::Reply(1, 1);
    } else if (ops[i] == ops[failing]) {
      // Earlier calls of the failing operation are queued as successes, so that the failure lands
      // on the chosen one: with operations A, reply, A and failing 2, the first A succeeds and the
      // second fails.
      fake::Returns(ops[i], 1);
    }
  }
  if (refuse) {
    fake::Reply(0, 1);
  } else {
    fake::Fail(ops[failing]);
  }
}

void ScriptSuccess(const std::vector<int32_t>& ops) {
  for (const int32_t op : ops) {
    if (op == kFakeReceiveReply) fake::Reply(1, 1);
  }
}

}  // namespace tolva::testing_admin
