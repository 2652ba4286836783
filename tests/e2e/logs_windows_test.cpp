// The Windows build reading logs under wine from the native simulator, whose
// state file holds records written out by hand here; what the library hands
// out is worked out by hand from the families' layouts.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "tolva.h"
#include "tolvasim/ready_line.h"

namespace {

constexpr int32_t kMachine = 1;

std::string DosPath(const std::string& unix_path) {
  std::string dos = "Z:" + unix_path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

bool Exists(const std::string& dos_path) {
  return GetFileAttributesA(dos_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The native simulator with a state file: it writes its ready line to a
// file (wine gives us neither its output nor a handle) and stops when that
// file is deleted.
class SimulatedTerminal {
 public:
  SimulatedTerminal(const std::string& state_json, const std::string& identity) {
    const std::string base = "/tmp/tolva-e2e-logs-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter_++);
    state_dos_ = DosPath(base + ".json");
    ready_dos_ = DosPath(base + ".ready");
    std::ofstream(state_dos_) << state_json;
    std::string command = std::string(TOLVA_NATIVE_SIM) + " --state " + base + ".json " + identity +
                          " --tcp 127.0.0.1:0 --ready-file " + base + ".ready --lifetime 120";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    const ULONGLONG deadline = GetTickCount64() + 15000;
    while (!Exists(ready_dos_) && GetTickCount64() < deadline) Sleep(10);
    std::ifstream in(ready_dos_);
    std::string line;
    std::getline(in, line);
    if (auto parsed = tolvasim::ParseReadyLine(line)) ready_ = *parsed;
  }
  ~SimulatedTerminal() {
    DeleteFileA(ready_dos_.c_str());
    DeleteFileA(state_dos_.c_str());
  }

  bool Connect() const {
    if (ready_.port == 0) return false;
    const std::wstring host(ready_.host.begin(), ready_.host.end());
    BSTR address = SysAllocStringLen(host.data(), static_cast<UINT>(host.size()));
    const int32_t result = _ConnectTcpip(kMachine, &address, ready_.port, 0);
    SysFreeString(address);
    return result != 0;
  }

 private:
  static inline int counter_ = 0;
  std::string state_dos_, ready_dos_;
  tolvasim::ReadyLine ready_;
};

int32_t LastError() {
  int32_t code = -1000;
  _GetLastError(kMachine, &code);
  return code;
}

std::array<int32_t, 10> NextGeneral(int32_t* result) {
  std::array<int32_t, 10> p{};
  *result = _GetGeneralLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                               &p[8], &p[9]);
  return p;
}

std::array<int32_t, 13> NextSuper(int32_t* result) {
  std::array<int32_t, 13> p{};
  *result = _GetSuperLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                             &p[8], &p[9], &p[10], &p[11], &p[12]);
  return p;
}

#define SKIP_WITHOUT_SIMULATOR()                                                              \
  if (!Exists(DosPath(TOLVA_NATIVE_SIM))) {                                                   \
    GTEST_SKIP() << "build the linux preset first: no native simulator at " TOLVA_NATIVE_SIM; \
  }

// Family 8, other than version 1: 12-byte general records, 16-byte super
// records, both logs in two blocks.
TEST(WindowsLogs, FamilyEightNewOnlyCycle) {
  SKIP_WITHOUT_SIMULATOR();
  const SimulatedTerminal terminal(R"({
    "general_log": {"records": [
      {"time": "2024-02-29 13:45:30", "enroll": 1234, "verify": 1, "status": 5,
       "extension": 2, "extension2": 21},
      {"time": "2024-02-29 13:46:00", "enroll": 99, "verify": 30, "terminal": 7}]},
    "super_log": {"records": [
      {"time": "2024-03-01 08:00:00", "manager": 1, "target": 2, "manipulation": 14,
       "backup": 14}]}})",
                                   "--type 8 --version 2");
  ASSERT_TRUE(terminal.Connect());
  ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  ASSERT_EQ(LastError(), 0);
  int32_t result = 0;
  // T15[2] + status 5 (150 + 5 x 256) + 2 x 65536 + 21 x 262144; no terminal: -1.
  EXPECT_EQ(NextGeneral(&result),
            (std::array<int32_t, 10>{-1, 1234, kMachine, 5637527, 2024, 2, 29, 13, 45, 30}));
  EXPECT_EQ(NextGeneral(&result),
            (std::array<int32_t, 10>{7, 99, kMachine, 30, 2024, 2, 29, 13, 46, 0}));
  NextGeneral(&result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LastError(), 6);
  // The terminal moved its read position: nothing is new now.
  ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  EXPECT_EQ(LastError(), 6);

  ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
  EXPECT_EQ(NextSuper(&result), (std::array<int32_t, 13>{kMachine, 1, kMachine, 2, kMachine, 14, 14,
                                                         2024, 3, 1, 8, 0, 0}));
  _Disconnect(kMachine);
}

// Family 3 version 0x312: 13-byte general records in the extended verify
// encoding, which the terminal announces by closing with 1000.
TEST(WindowsLogs, ExtendedVerifyEncoding) {
  SKIP_WITHOUT_SIMULATOR();
  const SimulatedTerminal terminal(R"({"general_log": {"extended_verify": true, "records": [
      {"time": "2024-02-29 13:45:30", "enroll": 99999999, "verify": 22, "high": 3,
       "extension": 2, "enroll_terminal": 77}]}})",
                                   "--type 3 --version 0x312");
  ASSERT_TRUE(terminal.Connect());
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  int32_t result = 0;
  // VG19[15] = 22, + 3 x 256 + 2 x 65536; this layout names no terminal.
  EXPECT_EQ(NextGeneral(&result),
            (std::array<int32_t, 10>{-1, 99999999, 77, 131862, 2024, 2, 29, 13, 45, 30}));
  _Disconnect(kMachine);
}

}  // namespace
