// Enabling the terminal and single credentials, privileges, power and the
// stored protocol version.
#include <tolva.h>

#include "commands/admin_fixture.h"

namespace tolva::testing_admin {
namespace {

class DeviceControlTest : public AdminTest {};

// Zero sends 0x10b; the other flags tried, a negative one among them, send 0x10c. The flag itself
// is not passed on, as the parameter stays 0.
TEST_F(DeviceControlTest, EnableFlagChoosesTheCommand) {
  struct Case {
    int32_t flag;
    const char* command;
  };
  const Case cases[] = {{0, "send_command(0x10b, 0, 0, 5000)"},
                        {1, "send_command(0x10c, 0, 0, 5000)"},
                        {5, "send_command(0x10c, 0, 0, 5000)"},
                        {-1, "send_command(0x10c, 0, 0, 5000)"}};
  for (const Case& c : cases) {
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(_EnableDevice(kMachine, c.flag), 1);
    EXPECT_EQ(Calls(), Lines({"select(7)", c.command, "receive_reply(5000)"}));
  }
}

TEST_F(DeviceControlTest, EnableSucceedsWhateverTheResultWord) {
  // Result 0 counts as a refusal for other commands, such as the backup number; here the arrival
  // of a reply is enough.
  fake::Reply(0, 0);
  EXPECT_EQ(_EnableDevice(kMachine, 0), 1);
  EXPECT_EQ(Error(), 0);
}

TEST_F(DeviceControlTest, PowerOff) {
  fake::Reply(1, 0);
  EXPECT_EQ(_PowerOffDevice(kMachine), 1);
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x110, 0, 0, 5000)", "receive_reply(5000)"}));
}

TEST_F(DeviceControlTest, FirmwareVersionIsTheIdentifiedVersion) {
  SetFamily(3, 0x312);
  // A marker left by an earlier failure: the getter answers from the context, without a call to
  // the terminal, and must not reset the error.
  context_->LastError = 3;
  EXPECT_EQ(_GetInternalFwVer(kMachine), 0x312);
  EXPECT_EQ(Error(), 3);  // untouched
  EXPECT_TRUE(fake::Trace().empty());
  // An unknown machine gives 0.
  EXPECT_EQ(_GetInternalFwVer(kMachine + 1), 0);
}

TEST_F(DeviceControlTest, UserCommandsCarryTheUserAddress) {
  SetFamily(2);
  fake::Reply(1, 0);
  EXPECT_EQ(_EnableUser(kMachine, 99999999, 12345, 9, 0x10001), 1);
  fake::Reply(1, 0);
  EXPECT_EQ(_ModifyPrivilege(kMachine, 1, 0, 17, 4), 1);  // 17 keeps its low four bits
  // No reset between the two commands, so the trace holds both. The address carries the backup
  // number in its top four bits and the enroll number below: 99999999 is 0x5f5e0ff, and with
  // backup number 9 it becomes 0x95f5e0ff. The third argument, 12345, does not appear, and the
  // flag 0x10001 goes out as 1.
  EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x10d, 1, 0x95f5e0ff, 5000)",
                            "receive_reply(5000)", "select(7)",
                            "send_command(0x111, 4, 0x10000001, 5000)", "receive_reply(5000)"}));
}

// valid is the verdict on all three numbers together, as _ModifyPrivilege sees them. The rows put
// the backup number in 0 to 17 and the privilege in 0 to 4.
struct UserCase {
  int32_t type;
  int32_t enroll_number;
  int32_t backup_number;
  int32_t privilege;
  bool valid;
};

// The enroll number limit is 99999999 on families 2, 3, 4, 7, 8, 10, 11 and
// 65535 on the others.
constexpr UserCase kUserCases[] = {
    {0, 1, 0, 0, true},         {0, 65535, 17, 4, true},    {0, 65536, 0, 0, false},
    {0, 0, 0, 0, false},        {0, -1, 0, 0, false},       {0, 1, 18, 0, false},
    {0, 1, -1, 0, false},       {0, 1, 0, 5, false},        {0, 1, 0, -1, false},
    {1, 65536, 0, 0, false},    {5, 65536, 0, 0, false},    {6, 65536, 0, 0, false},
    {9, 65536, 0, 0, false},    {2, 99999999, 0, 0, true},  {3, 99999999, 0, 0, true},
    {4, 99999999, 0, 0, true},  {7, 99999999, 0, 0, true},  {8, 99999999, 0, 0, true},
    {10, 99999999, 0, 0, true}, {11, 99999999, 0, 0, true}, {11, 100000000, 0, 0, false},
};

TEST_F(DeviceControlTest, UserCommandsCheckNumbersFirst) {
  for (const UserCase& c : kUserCases) {
    SetFamily(c.type);
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(_ModifyPrivilege(kMachine, c.enroll_number, 0, c.backup_number, c.privilege),
              c.valid ? 1 : 0)
        << c.type << " " << c.enroll_number << " " << c.backup_number << " " << c.privilege;
    EXPECT_EQ(Error(), c.valid ? 0 : 4);
    EXPECT_EQ(fake::Trace().empty(), !c.valid);
    // A row may be invalid for its privilege alone, such as {0, 1, 0, 5}, and _EnableUser would
    // accept its other numbers. Only rows with privilege 0 therefore carry over.
    if (c.privilege != 0) continue;  // the enable flag has no range
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(_EnableUser(kMachine, c.enroll_number, 0, c.backup_number, 1), c.valid ? 1 : 0)
        << c.type << " " << c.enroll_number << " " << c.backup_number;
    EXPECT_EQ(fake::Trace().empty(), !c.valid);
  }
}

}  // namespace
}  // namespace tolva::testing_admin
