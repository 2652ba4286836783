// Serial number, product code and backup number.
#include <tolva.h>

#include <string>

#include "commands/admin_fixture.h"
#include "support/bstr.h"

namespace tolva::testing_admin {
namespace {

class DeviceIdentityTest : public AdminTest {};

using testing_support::Units;

// 32 bytes is the size of the data phase that both text commands read.
std::vector<uint8_t> Padded(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize(32, 0);
  return bytes;
}

TEST_F(DeviceIdentityTest, TextsEndAtTheFirstZeroByte) {
  struct Case {
    int32_t (*read)(int32_t, BSTR*);
    const char* command;
    std::vector<uint8_t> bytes;
    std::u16string text;
  };
  std::vector<uint8_t> stop = Padded("AB");
  stop[3] = 'C';  // after the terminating zero: not text
  const Case cases[] = {
      {_GetSerialNumber, "send_command(0x113, 0, 0, 5000)", Padded("TLV2960-0042"),
       u"TLV2960-0042"},
      {_GetProductCode, "send_command(0x116, 0, 0, 5000)", Padded("F7-PLUS"), u"F7-PLUS"},
      {_GetSerialNumber, "send_command(0x113, 0, 0, 5000)", stop, u"AB"},
      {_GetSerialNumber, "send_command(0x113, 0, 0, 5000)", Padded(""), u""},
      {_GetProductCode, "send_command(0x116, 0, 0, 5000)", std::vector<uint8_t>(32, 'x'),
       std::u16string(32, u'x')},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Reply(1, 0);
    fake::Data(kFakeReceiveData, c.bytes);
    BSTR text = nullptr;
    EXPECT_EQ(c.read(kMachine, &text), 1);
    EXPECT_EQ(Error(), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Units(text), c.text);
    SysFreeString(text);
    EXPECT_EQ(Calls(),
              Lines({"select(7)", c.command, "receive_reply(5000)", "receive_data(32, 5000)"}));
  }
}

TEST_F(DeviceIdentityTest, FailedReadsLeaveTheVariableAlone) {
  // A marker that is never a real string: the failing calls must neither replace it nor free it.
  BSTR text = reinterpret_cast<BSTR>(0x1234);
  fake::Reply(0, 0);
  EXPECT_EQ(_GetSerialNumber(kMachine, &text), 0);
  // Here the reply is accepted and the data phase after it fails, the later of the two ways to
  // fail.
  fake::Reply(1, 0);
  fake::Fail(kFakeReceiveData);
  EXPECT_EQ(_GetProductCode(kMachine, &text), 0);
  EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1234));
  // Clears the calls made above, so that the empty trace at the end speaks for the null arguments
  // alone.
  fake::Reset();
  EXPECT_EQ(_GetSerialNumber(kMachine, nullptr), 0);
  EXPECT_EQ(_GetProductCode(kMachine, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(DeviceIdentityTest, BackupNumberIsTheReplyValue) {
  fake::Reply(1, 9);
  EXPECT_EQ(_GetBackupNumber(kMachine), 9);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x115, 0, 0, 5000)", "receive_reply(5000)"}));
  fake::Reply(0, 9);
  // A refused reply also carries 9, but the value must not get through. Failure is -1, for an
  // unknown machine too, which leaves 0 free as a backup number.
  EXPECT_EQ(_GetBackupNumber(kMachine), -1);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(_GetBackupNumber(kMachine + 1), -1);
}

TEST_F(DeviceIdentityTest, ClearingCommandsWaitAMinute) {
  struct Case {
    int32_t (*clear)(int32_t);
    const char* command;
    // The last error after a refusal: the general log has its own code, -5, where the other three
    // give 5.
    int32_t refused;
  };
  const Case cases[] = {
      {_ClearKeeperData, "send_command(0x114, 0, 0, 5000)", 5},
      {_EmptyEnrollData, "send_command(0x117, 0, 0, 5000)", 5},
      {_EmptyGeneralLogData, "send_command(0x118, 0, 0, 5000)", -5},
      {_EmptySuperLogData, "send_command(0x119, 0, 0, 5000)", 5},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(c.clear(kMachine), 1);
    EXPECT_EQ(Error(), 0);
    // The reply is awaited for 60000 ms, against 5000 ms for the other commands in these tests.
    EXPECT_EQ(Calls(), Lines({"select(7)", c.command, "receive_reply(60000)"}));
    fake::Reply(0, 0);
    EXPECT_EQ(c.clear(kMachine), 0);
    EXPECT_EQ(Error(), c.refused);
  }
}

}  // namespace
}  // namespace tolva::testing_admin
