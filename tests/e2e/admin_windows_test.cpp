// Device administration through the Windows build of the library under
// wine, against the native simulator: one terminal of each family whose
// exchanges differ. The simulator gets its state from a file this test
// writes, and its ready line through a file (wine gives us neither its
// output nor a handle to it).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "tolva.h"
#include "tolvasim/ready_line.h"

namespace {

// Starts the native simulator as a process of its own, links the library to it and runs the main
// administration calls across that link. Files carry what the two sides must tell each other:
// State builds the JSON that the simulator loads, and StatefulTerminal waits for the ready file
// that says where to connect. Each file has two spellings, a DOS path for this program and a Unix
// path for the simulator's command line. START joins the steps and ends the test if one fails.
// Deleting the ready file is what stops the simulator, so a terminal lives as long as its object.
std::string DosPath(const std::string& unix_path) {
  // Wine maps Z: to the Unix root by default, so /tmp/a.json becomes Z:\tmp\a.json.
  std::string dos = "Z:" + unix_path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

bool Exists(const std::string& dos_path) {
  return GetFileAttributesA(dos_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A native tolva-sim started from a state file.
class StatefulTerminal {
 public:
  // Does not throw on failure: it stores a message and returns, so the caller must look at Error()
  // before it connects.
  StatefulTerminal(const std::string& state_json) {
    // The process id separates test programs that run side by side, and the counter separates the
    // terminals within one of them.
    static std::atomic<int> counter{0};
    const std::string base = "/tmp/tolva-e2e-admin-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++);
    state_dos_ = DosPath(base + ".json");
    ready_dos_ = DosPath(base + ".ready");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the simulator starts.
    std::ofstream(state_dos_) << state_json;
    // A ready file left by an earlier process with the same id would end the wait below at once,
    // with an old address.
    DeleteFileA(ready_dos_.c_str());
    // Port 0 lets the system pick a free port; the real one arrives in the ready line.
    std::string command = std::string(TOLVA_NATIVE_SIM) + " --tcp 127.0.0.1:0 --state " + base +
                          ".json --ready-file " + base + ".ready --lifetime 300";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      error_ = "cannot start " + command;
      return;
    }
    // Closing the handles does not stop the process, and nothing here waits for it to end.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Waits up to 15 seconds, looking every 10 milliseconds.
    const ULONGLONG deadline = GetTickCount64() + 15000;
    while (!Exists(ready_dos_)) {
      if (GetTickCount64() > deadline) {
        error_ = "no ready file from " + command;
        return;
      }
      Sleep(10);
    }
    std::ifstream in(ready_dos_);
    std::string line;
    std::getline(in, line);
    const auto parsed = tolvasim::ParseReadyLine(line);
    if (!parsed) {
      error_ = "bad ready line '" + line + "'";
      return;
    }
    ready_ = *parsed;
  }
  ~StatefulTerminal() {
    DeleteFileA(ready_dos_.c_str());  // the simulator stops once it is gone
    DeleteFileA(state_dos_.c_str());
  }
  const std::string& Error() const { return error_; }

  // Connects as machine 1, choosing the Quirten line when asked.
  bool Connect(bool quirten) const {
    // Widens character by character, which is right for ASCII text such as a numeric address.
    const std::wstring host(ready_.host.begin(), ready_.host.end());
    BSTR address = SysAllocStringLen(host.data(), static_cast<UINT>(host.size()));
    const bool connected = _ConnectTcpip(1, &address, ready_.port, 0) != 0;
    SysFreeString(address);
    // The line is chosen only once the link is up; a failed connection skips the call.
    return connected && (!quirten || _SetMachineType(1, L"Quirten") == 1);
  }

 private:
  std::string state_dos_, ready_dos_, error_;
  tolvasim::ReadyLine ready_;
};

// Holds one user, number 5, with backup numbers 3 and 10, and two general log records; the status
// counts expected below come from these.
std::string State(int family, uint32_t version, int line) {
  return R"({"format": 1, "identity": {"family": )" + std::to_string(family) + R"(, "version": )" +
         std::to_string(version) + R"(}, "device": {"line": )" + std::to_string(line) +
         R"(}, "users": [{"enroll_number": 5, "privilege": 1,
         "credentials": [{"backup_number": 3}, {"backup_number": 10}]}],
         "general_log": {"records": [{}, {}]}})";
}

// A macro and not a function, because the skip and the assertions return from the function they
// stand in and must end the test itself. It also declares the terminal in the caller's scope, so
// in a loop each pass stops its own simulator.
#define START(name, family, version, line)                                                    \
  if (!Exists(DosPath(TOLVA_NATIVE_SIM))) {                                                   \
    GTEST_SKIP() << "build the linux preset first: no native simulator at " TOLVA_NATIVE_SIM; \
  }                                                                                           \
  StatefulTerminal name(State(family, version, line));                                        \
  ASSERT_EQ(name.Error(), "");                                                                \
  ASSERT_TRUE(name.Connect((family) == 1 || (line) == 1))

int32_t Error() {
  // Stays in place if the call writes nothing, so it cannot be taken for a real code.
  int32_t code = -1000;
  _GetLastError(1, &code);
  return code;
}

class WindowsAdmin : public ::testing::Test {
 protected:
  // Runs after the test body, when a terminal declared there has already been destroyed; the loops
  // disconnect for themselves at the end of each pass.
  void TearDown() override { _DisconnectAll(); }
};

TEST_F(WindowsAdmin, StatusSettingsAndIdentity) {
  START(terminal, 3, 0x312, 0);
  int32_t value = 0;
  ASSERT_EQ(_GetDeviceStatus(1, 2, &value), 1);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(_GetDeviceStatus(1, 6, &value), 1);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(_SetDeviceInfo(1, 6, 1500), 1);
  ASSERT_EQ(_GetDeviceInfo(1, 6, &value), 1);
  EXPECT_EQ(value, 1500);
  // 1500 was accepted above, so the limit for this kind lies exactly there.
  EXPECT_EQ(_SetDeviceInfo(1, 6, 1501), 0);
  EXPECT_EQ(Error(), 4);
  BSTR text = nullptr;
  ASSERT_EQ(_GetSerialNumber(1, &text), 1);
  // The state file names neither a serial number nor a backup number, so these are the simulator's
  // own defaults.
  EXPECT_EQ(std::wstring(text, SysStringLen(text)), L"TLV0000000001");
  SysFreeString(text);
  EXPECT_EQ(_GetBackupNumber(1), 10);
  EXPECT_EQ(_EnableDevice(1, 0), 1);
  EXPECT_EQ(_EnableUser(1, 5, 0, 10, 0), 1);
  EXPECT_EQ(_ModifyPrivilege(1, 5, 0, 3, 4), 1);
  EXPECT_EQ(_ModifyDuressFP(1, 5, 3, 1), 1);
  // Counts the fingerprint marked for duress just above.
  ASSERT_EQ(_GetDeviceStatus(1, 13, &value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(_EmptyGeneralLogData(1), 1);
  ASSERT_EQ(_GetDeviceStatus(1, 6, &value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(_ClearKeeperData(1), 1);
  ASSERT_EQ(_GetDeviceStatus(1, 2, &value), 1);
  EXPECT_EQ(value, 0);
}

TEST_F(WindowsAdmin, ClockAndDoor) {
  START(terminal, 10, 0x21, 0);
  ASSERT_EQ(_SetDeviceTime1(1, 2028, 2, 29, 6, 30, 0), 1);
  int32_t v[7] = {};
  ASSERT_EQ(_GetDeviceTime(1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
  EXPECT_EQ(v[0], 2028);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 29);
  // The clock runs on, so minute and second are not compared; starting at 06:30 leaves half an
  // hour before the hour could change.
  EXPECT_EQ(v[3], 6);
  // Days of the week count from Sunday as 1.
  EXPECT_EQ(v[6], 3);  // a Tuesday
  EXPECT_EQ(_SetDeviceTime(1), 1);
  ASSERT_EQ(_SetDoorStatus(1, 2), 1);
  int32_t door = 0;
  ASSERT_EQ(_GetDoorStatus(1, &door), 1);
  EXPECT_EQ(door, 2);
}

struct BellCase {
  int family;
  uint32_t version;
  int line;
  size_t records, fields, carried;
};

TEST_F(WindowsAdmin, BellsInEveryVariant) {
  const BellCase cases[] = {{0, 0, 0, 12, 3, 12},
                            {1, 0, 1, 8, 4, 8},
                            {4, 0, 0, 12, 3, 10},
                            {5, 0, 1, 8, 3, 8},
                            {3, 0x106, 0, 24, 3, 24}};
  for (const BellCase& c : cases) {
    START(terminal, c.family, c.version, c.line);
    const size_t n = c.records;
    std::vector<uint8_t> table(n * c.fields, 0);
    for (size_t j = 0; j < n; ++j) {
      table[j] = 1;
      // The hours differ from record to record, so the active bells never share a time, even in
      // the table of 24.
      table[n + j] = static_cast<uint8_t>(j % 24);
      table[2 * n + j] = static_cast<uint8_t>(j * 2);
    }
    ASSERT_EQ(_SetBellTime(1, 8, table.data()), 1) << c.family;
    std::vector<uint8_t> back(table.size(), 0xCC);
    int32_t parameter = 0;
    ASSERT_EQ(_GetBellTime(1, &parameter, back.data()), 1) << c.family;
    EXPECT_EQ(parameter, 8);
    for (size_t f = 0; f < c.fields; ++f) {
      for (size_t j = 0; j < n; ++j) {
        // Family 4 carries 10 of the 12 records; the last two must read as zero, not as the 0xCC
        // fill.
        EXPECT_EQ(back[f * n + j], j < c.carried ? table[f * n + j] : 0)
            << c.family << " field " << f << " record " << j;
      }
    }
    _DisconnectAll();
  }
}

TEST_F(WindowsAdmin, LongSettingsOnFamilyOneAndFiveFieldTerminals) {
  for (const int family : {1, 8}) {
    START(terminal, family, 0, family == 1 ? 1 : 0);
    // Large enough for either layout: 400 periods take 1600 values with four fields and all 2000
    // with five.
    std::vector<int32_t> periods(2000, 0);
    const size_t fields = family == 8 ? 5 : 4;
    // The first period is 08:00 to 17:30; the others stay zero, which the terminal accepts.
    periods[0] = 8;
    periods[2] = 17;
    periods[3] = 30;
    if (fields == 5) periods[4] = 15;
    ASSERT_EQ(_SetDeviceLongInfo(1, 3, periods.data()), 1) << family;
    std::vector<int32_t> back(2004, -7);
    ASSERT_EQ(_GetDeviceLongInfo(1, 3, back.data()), 1) << family;
    EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + 400 * fields),
              std::vector<int32_t>(periods.begin(), periods.begin() + 400 * fields));
    EXPECT_EQ(back[400 * fields], -7);  // nothing written past the array
    // The highest month, day, hour and minute, to show that none of them is cut short.
    std::vector<int32_t> date{12, 31, 23, 59};
    ASSERT_EQ(_SetDeviceLongInfo(1, 2, date.data()), 1);
    std::vector<int32_t> date_back(4, 0);
    ASSERT_EQ(_GetDeviceLongInfo(1, 2, date_back.data()), 1);
    EXPECT_EQ(date_back, date);
    EXPECT_EQ(_ModifyDuressFP(1, 5, 3, 1), 1) << family;
    _DisconnectAll();
  }
}

TEST_F(WindowsAdmin, PowerOffEndsTheLink) {
  START(terminal, 2, 0x300, 0);
  EXPECT_EQ(_PowerOffDevice(1), 1);
  int32_t value = 0;
  EXPECT_EQ(_GetDeviceInfo(1, 1, &value), 0);
  // Only failure is required here; the test does not fix which code a lost link gives.
  EXPECT_NE(Error(), 0);
}

}  // namespace
