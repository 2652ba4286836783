// Every device administration export, stopped at each of its transport calls
// in turn: a failed send leaves 2, a failed receive 3, a refusal the preset,
// and nothing after the failing call is attempted.
#include <tolva.h>

#include <functional>

#include "commands/admin_fixture.h"

namespace tolva::testing_admin {
namespace {

// Runs a table of exports through the same failure scenarios. Paths pairs a call to each export
// with the transport calls it makes after selecting the machine. Check walks that list, scripts a
// failure or a refusal at each position and compares the outcome, then ends with a run in which
// everything succeeds. The exports write into buffers at namespace scope, which the paths share.
// An entry must list its transport calls in the order the export makes them, because the position
// decides both the expected error and the expected length of the trace.
struct ExportPath {
  const char* name;
  std::function<int32_t()> call;
  std::vector<int32_t> ops;  // the transport calls after the selection
  int32_t failure = 0;       // the export's failure result
  int32_t refused = 5;       // LastError after a refusal; 0: a refusal succeeds
};

constexpr int32_t kCommand = kFakeSendCommand;
constexpr int32_t kReply = kFakeReceiveReply;

int32_t g_out[8];
uint8_t g_table[96];
// The read of kind 6 fills the first 768 integers and the later write of kind 7 takes what it
// finds there, which works because kind 7 accepts values other than 0 and 1 as flags.
int32_t g_array[2000];
BSTR g_text;

// The lambdas are called after this function has returned, so they copy the machine number and
// otherwise refer only to globals.
std::vector<ExportPath> Paths() {
  const int32_t m = kMachine;
  return {
      {"GetDeviceStatus", [=] { return _GetDeviceStatus(m, 1, g_out); }, {kCommand, kReply}},
      {"GetDeviceInfo", [=] { return _GetDeviceInfo(m, 24, g_out); }, {kCommand, kReply}},
      {"SetDeviceInfo", [=] { return _SetDeviceInfo(m, 3, 0); }, {kCommand, kReply}},
      {"EnableDevice", [=] { return _EnableDevice(m, 1); }, {kCommand, kReply}, 0, 0},
      {"EnableUser", [=] { return _EnableUser(m, 1, 0, 0, 1); }, {kCommand, kReply}},
      {"ModifyPrivilege", [=] { return _ModifyPrivilege(m, 1, 0, 0, 4); }, {kCommand, kReply}},
      {"PowerOffDevice", [=] { return _PowerOffDevice(m); }, {kCommand, kReply}},
      {"GetSerialNumber",
       [=] { return _GetSerialNumber(m, &g_text); },
       {kCommand, kReply, kFakeReceiveData}},
      {"GetProductCode",
       [=] { return _GetProductCode(m, &g_text); },
       {kCommand, kReply, kFakeReceiveData}},
      {"GetBackupNumber", [=] { return _GetBackupNumber(m); }, {kCommand, kReply}, -1},
      {"ClearKeeperData", [=] { return _ClearKeeperData(m); }, {kCommand, kReply}},
      {"EmptyEnrollData", [=] { return _EmptyEnrollData(m); }, {kCommand, kReply}},
      {"EmptyGeneralLogData", [=] { return _EmptyGeneralLogData(m); }, {kCommand, kReply}, 0, -5},
      {"EmptySuperLogData", [=] { return _EmptySuperLogData(m); }, {kCommand, kReply}},
      {"GetDeviceTime",
       [=] {
         int32_t* o = g_out;
         return _GetDeviceTime(m, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6);
       },
       {kCommand, kFakeReceiveData, kReply}},
      {"GetDoorStatus", [=] { return _GetDoorStatus(m, g_out); }, {kCommand, kReply}},
      {"SetDoorStatus", [=] { return _SetDoorStatus(m, 1); }, {kCommand, kReply}},
      {"GetBellTime",
       [=] { return _GetBellTime(m, g_out, g_table); },
       {kCommand, kFakeReceiveData, kReply}},
      {"SetBellTime",
       [=] { return _SetBellTime(m, 1, g_table); },
       {kCommand, kFakeSendData, kReply}},
      {"GetDeviceLongInfo",
       [=] { return _GetDeviceLongInfo(m, 6, g_array); },
       {kCommand, kReply, kFakeReceiveBlock}},
      {"SetDeviceLongInfo",
       [=] { return _SetDeviceLongInfo(m, 7, g_array); },
       {kCommand, kReply, kFakeSendBlock, kReply}},
      {"ModifyDuressFP", [=] { return _ModifyDuressFP(m, 1, 0, 1); }, {kCommand, kReply}},
      {"SetDeviceTime", [=] { return _SetDeviceTime(m); }, {kCommand, kFakeSendData, kReply}},
      {"SetDeviceTime1",
       [=] { return _SetDeviceTime1(m, 2024, 2, 29, 23, 59, 59); },
       {kCommand, kFakeSendData, kReply}},
  };
}

bool IsSend(int32_t op) {
  return op == kFakeSendCommand || op == kFakeSendData || op == kFakeSendBlock;
}

class FailurePathsTest : public AdminTest {
 protected:
  void TearDown() override {
    if (g_text != nullptr) SysFreeString(g_text);
    g_text = nullptr;
    AdminTest::TearDown();
  }
  void Check(const ExportPath& path) {
    for (size_t failing = 0; failing < path.ops.size(); ++failing) {
      for (const bool refuse : {false, true}) {
        // Only a reply can carry a refusal. SetDeviceLongInfo waits for two replies, so it is
        // refused once at position 1 and once at position 3.
        if (refuse && path.ops[failing] != kReply) continue;
        fake::Reset();
        ScriptFailure(path.ops, failing, refuse);
        const int32_t result = path.call();
        const std::string where = std::string(path.name) + " call " + std::to_string(failing) +
                                  (refuse ? " refused" : " failed");
        // This is EnableDevice, which does not treat a refusal as an error, so the failure checks
        // below do not apply to it.
        if (refuse && path.refused == 0) {
          EXPECT_EQ(Error(), 0) << where;
          continue;
        }
        EXPECT_EQ(result, path.failure) << where;
        const int32_t expected = refuse ? path.refused : IsSend(path.ops[failing]) ? 2 : 3;
        EXPECT_EQ(Error(), expected) << where;
        // For GetSerialNumber failing at position 2, the trace holds the selection, the command,
        // the reply and the data: 4 calls.
        EXPECT_EQ(fake::Trace().size(), failing + 2) << where;  // the selection, then up to it
      }
    }
    fake::Reset();
    ScriptSuccess(path.ops);
    // The result need only differ from the failure value, which is -1 for GetBackupNumber and 0
    // for the others.
    EXPECT_NE(path.call(), path.failure) << path.name;
    EXPECT_EQ(Error(), 0) << path.name;
    EXPECT_EQ(fake::Trace().size(), path.ops.size() + 1) << path.name;
  }
};

TEST_F(FailurePathsTest, EveryExportStopsWhereTheTransportFails) {
  for (const ExportPath& path : Paths()) {
    // Frees the string left by the path before, which would leak once the pointer is overwritten.
    // Clearing the pointer keeps TearDown from freeing it again.
    if (g_text != nullptr) SysFreeString(g_text);
    g_text = nullptr;
    Check(path);
  }
}

TEST_F(FailurePathsTest, UnknownMachinesAreLeftAlone) {
  _DisconnectAll();
  // Drops whatever disconnecting left in the trace, so that the checks below see only the exports'
  // own calls. Not even a selection is allowed.
  fake::Reset();
  for (const ExportPath& path : Paths()) {
    EXPECT_EQ(path.call(), path.failure) << path.name;
    EXPECT_TRUE(fake::Trace().empty()) << path.name;
  }
}

}  // namespace
}  // namespace tolva::testing_admin
