// Raw-memory arguments after _DotNET: the address of a pointer to the
// memory. DotNetMode stays on for the rest of the process, so these cases
// run in a program of their own.
#include <tolva.h>

#include "commands/admin_fixture.h"

namespace tolva::testing_admin {
namespace {

// Checks that bell tables and long settings are reached through one more level of indirection once
// _DotNET has been called. SetUp switches the mode on after the base fixture is ready, and the
// tests then pass the address of a pointer instead of the buffer itself. A read fills a buffer and
// the write after it sends the same buffer back, so one set of values checks both directions.
class DotNetTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    _DotNET();
  }
};

TEST_F(DotNetTest, BellTablesArePassedByPointer) {
  std::vector<uint8_t> wire(48, 0);
  // The wire keeps these three bytes side by side, while the caller's table has three columns of
  // 12, so bytes 0, 1 and 2 land at 0, 12 and 24.
  wire[0] = 1;
  wire[1] = 7;
  wire[2] = 45;
  fake::Data(kFakeReceiveData, wire);
  fake::Reply(1, 2);
  uint8_t table[36] = {};
  uint8_t* pointer = table;
  int32_t parameter = 0;
  EXPECT_EQ(_GetBellTime(kMachine, &parameter, &pointer), 1);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[12], 7);
  EXPECT_EQ(table[24], 45);

  fake::Reset();
  fake::Reply(1, 0);
  EXPECT_EQ(_SetBellTime(kMachine, 2, &pointer), 1);
  EXPECT_EQ(fake::SentData(2), wire);
}

TEST_F(DotNetTest, LongSettingsArePassedByPointer) {
  fake::Reply(1, 0);
  fake::Data(kFakeReceiveBlock, {0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  int32_t flags[50] = {};
  int32_t* pointer = flags;
  EXPECT_EQ(_GetDeviceLongInfo(kMachine, 7, &pointer), 1);
  EXPECT_EQ(std::vector<int32_t>(flags, flags + 5), (std::vector<int32_t>{1, 0, 1, 0, 1}));

  fake::Reset();
  fake::Reply(1, 0);
  fake::Reply(1, 0);
  EXPECT_EQ(_SetDeviceLongInfo(kMachine, 7, &pointer), 1);
  EXPECT_EQ(fake::SentData(3), (std::vector<uint8_t>{0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DotNetTest, ANullPointerBehindTheArgumentSendsNothing) {
  // In the first four calls the argument is valid and only the pointer stored behind it is null;
  // the last call passes null itself.
  void* none = nullptr;
  int32_t parameter = 0;
  EXPECT_EQ(_GetBellTime(kMachine, &parameter, &none), 0);
  EXPECT_EQ(_SetBellTime(kMachine, 0, &none), 0);
  EXPECT_EQ(_GetDeviceLongInfo(kMachine, 7, &none), 0);
  EXPECT_EQ(_SetDeviceLongInfo(kMachine, 7, &none), 0);
  EXPECT_EQ(_SetDeviceLongInfo(kMachine, 7, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(fake::Trace().empty());
}

}  // namespace
}  // namespace tolva::testing_admin
