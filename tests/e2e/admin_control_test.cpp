// Status values, settings, enabling, credentials, identity texts, clearing
// and power off, against the simulated terminal.
#include <string>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

// Two users, five general-log and three super-log records.
json WithUsers() {
  json state = json::parse(R"({"users": [
    {"enroll_number": 1, "privilege": 4, "credentials": [{"backup_number": 0}, {"backup_number": 10}]},
    {"enroll_number": 70000, "credentials": [{"backup_number": 1}, {"backup_number": 11}]}
  ]})");
  state["general_log"]["records"] = json::array({{}, {}, {}, {}, {}});
  state["super_log"]["records"] = json::array({{}, {}, {}});
  return state;
}

class AdminControl : public AdminE2e {};

TEST_F(AdminControl, StatusValuesCountWhatTheTerminalHolds) {
  Connect(3, 0x312, 0, WithUsers());
  struct Case {
    int32_t kind, value;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 1}, Case{5, 3}, Case{6, 5},
                       Case{7, 1}, Case{13, 0}}) {
    int32_t value = -1;
    EXPECT_EQ(_GetDeviceStatus(kMachine, c.kind, &value), 1) << c.kind;
    EXPECT_EQ(value, c.value) << c.kind;
  }
  int32_t value = -1;
  EXPECT_EQ(_GetDeviceStatus(kMachine, 14, &value), 0);
  EXPECT_EQ(Error(), 4);
}

TEST_F(AdminControl, SettingsAreWrittenAndReadBack) {
  Connect(0);
  EXPECT_EQ(_SetDeviceInfo(kMachine, 3, 300), 1);
  EXPECT_EQ(_SetDeviceInfo(kMachine, 23, static_cast<int32_t>(0xFF123456)), 1);
  EXPECT_EQ(_SetDeviceInfo(kMachine, 20, -1), 1);
  EXPECT_EQ(_SetDeviceInfo(kMachine, 9, 8), 0);  // refused before it is sent
  EXPECT_EQ(Error(), 4);
  int32_t value = 0;
  EXPECT_EQ(_GetDeviceInfo(kMachine, 3, &value), 1);
  EXPECT_EQ(value, 300);
  EXPECT_EQ(_GetDeviceInfo(kMachine, 23, &value), 1);
  EXPECT_EQ(value, static_cast<int32_t>(0xFF123456));
  EXPECT_EQ(_GetDeviceInfo(kMachine, 20, &value), 1);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(State()["device"]["settings"][8], 3);  // kind 9 kept its factory value
}

TEST_F(AdminControl, EnablingTheTerminalAndItsCredentials) {
  Connect(3, 0x312, 0, WithUsers());
  EXPECT_EQ(_EnableDevice(kMachine, 0), 1);
  EXPECT_EQ(State()["device"]["enabled"], false);
  EXPECT_EQ(_EnableDevice(kMachine, 1), 1);
  EXPECT_EQ(State()["device"]["enabled"], true);

  EXPECT_EQ(_EnableUser(kMachine, 70000, 0, 11, 0), 1);  // a long enroll number on family 3
  EXPECT_EQ(Credential(User(State(), 70000), 11)["enabled"], false);
  EXPECT_EQ(_EnableUser(kMachine, 70000, 0, 2, 0), 0);  // no such credential
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(_ModifyPrivilege(kMachine, 70000, 0, 1, 3), 1);
  EXPECT_EQ(User(State(), 70000)["privilege"], 3);
  EXPECT_EQ(_ModifyPrivilege(kMachine, 1, 0, 0, 5), 0);
  EXPECT_EQ(Error(), 4);
}

TEST_F(AdminControl, ShortEnrollNumberFamiliesRefuseLongOnes) {
  Connect(9, 0, 0, WithUsers());
  EXPECT_EQ(_EnableUser(kMachine, 70000, 0, 1, 0), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_EQ(Credential(User(State(), 70000), 1)["enabled"], true);
}

TEST_F(AdminControl, IdentityTextsAndBackupNumber) {
  Connect(10, 0x21, 0,
          {{"device",
            {{"serial_number", "A10-2024-000777"},
             {"product_code", std::string(32, 'P')},
             {"backup_number", 12}}}});
  BSTR text = nullptr;
  ASSERT_EQ(_GetSerialNumber(kMachine, &text), 1);
  EXPECT_EQ(Text(text), "A10-2024-000777");
  SysFreeString(text);
  ASSERT_EQ(_GetProductCode(kMachine, &text), 1);
  EXPECT_EQ(Text(text), std::string(32, 'P'));
  SysFreeString(text);
  EXPECT_EQ(_GetBackupNumber(kMachine), 12);
  EXPECT_EQ(_GetInternalFwVer(kMachine), 0x21);
}

TEST_F(AdminControl, ClearingErasesWhatItNames) {
  Connect(3, 0x312, 0, WithUsers());
  EXPECT_EQ(_EmptyGeneralLogData(kMachine), 1);
  json state = State();
  EXPECT_TRUE(state["general_log"]["records"].empty());
  EXPECT_EQ(state["super_log"]["records"].size(), 3u);
  EXPECT_EQ(_EmptySuperLogData(kMachine), 1);
  EXPECT_TRUE(State()["super_log"]["records"].empty());
  EXPECT_EQ(_EmptyEnrollData(kMachine), 1);
  EXPECT_TRUE(State()["users"].empty());
}

TEST_F(AdminControl, ClearingKeeperDataErasesUsersAndBothLogs) {
  Connect(3, 0x312, 0, WithUsers());
  EXPECT_EQ(_SetDoorStatus(kMachine, 2), 1);
  EXPECT_EQ(_ClearKeeperData(kMachine), 1);
  const json state = State();
  EXPECT_TRUE(state["users"].empty());
  EXPECT_TRUE(state["general_log"]["records"].empty());
  EXPECT_TRUE(state["super_log"]["records"].empty());
  EXPECT_EQ(state["device"]["door"], 2);  // settings survive it
  int32_t value = -1;
  EXPECT_EQ(_GetDeviceStatus(kMachine, 2, &value), 1);
  EXPECT_EQ(value, 0);
}

TEST_F(AdminControl, PowerOffEndsTheLink) {
  Connect(3, 0x312);
  EXPECT_EQ(_PowerOffDevice(kMachine), 1);
  int32_t value = 0;
  EXPECT_EQ(_GetDeviceInfo(kMachine, 1, &value), 0);  // nobody answers any more
  EXPECT_NE(Error(), 0);
  // Machine 1 is released first, so that the same number can be connected again.
  _Disconnect(kMachine);
  ASSERT_NE(ConnectTcp(kMachine, *terminal_), 0);  // a new link finds it again
  EXPECT_EQ(_GetDeviceInfo(kMachine, 1, &value), 1);
}

}  // namespace
}  // namespace e2e
