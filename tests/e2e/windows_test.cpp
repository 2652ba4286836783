// The Windows build of the library under wine, against the native
// simulator. Wine starts a Linux program but gives us neither its output nor
// a handle to it, so the simulator writes its ready line to a file, and
// stops when that file is deleted (or its lifetime ends).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "relay_server.h"
#include "tolva.h"
#include "tolvasim/ready_line.h"

namespace {

// A Linux path as this process sees it: through wine's Z: drive.
std::string DosPath(const std::string& unix_path) {
  // For example, /tmp/a.ready becomes Z:\tmp\a.ready.
  std::string dos = "Z:" + unix_path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

// A failed attribute query of whatever cause counts as absent.
bool Exists(const std::string& dos_path) {
  return GetFileAttributesA(dos_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts one simulator and waits in the constructor until it is ready. A failure is kept as text
// and not thrown, so Error must be empty before Ready is used; START_TERMINAL checks that.
class NativeTerminal {
 public:
  explicit NativeTerminal(const std::vector<std::string>& arguments) {
    // The process id separates test processes and the counter separates terminals within one, so
    // two simulators don't share a ready file.
    static std::atomic<int> counter{0};
    ready_unix_ = "/tmp/tolva-e2e-win-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(counter++) + ".ready";
    ready_dos_ = DosPath(ready_unix_);
    // A file left under this name would end the wait at once with an old ready line.
    DeleteFileA(ready_dos_.c_str());
    std::string command = TOLVA_NATIVE_SIM;
    // The words are joined without quotes, so an argument must not contain a space.
    for (const std::string& word : arguments) command += " " + word;
    // The simulator is a Linux program and gets the Unix form of the path, while this process uses
    // the DOS form of the same file. The lifetime ends the simulator even if the destructor never
    // runs.
    command += " --ready-file " + ready_unix_ + " --lifetime 300";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      error_ = "cannot start " + command;
      return;
    }
    // Either handle may be missing for a Linux program. Closing one does not stop the program.
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    // The file appears whole (the simulator renames it into place).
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
    if (auto parsed = tolvasim::ParseReadyLine(line)) {
      ready_ = *parsed;
    } else {
      error_ = "bad ready line '" + line + "'";
    }
  }
  // Deleting the file is the stop signal. The constructor returns normally after an error, so this
  // also runs for a terminal that never became ready.
  ~NativeTerminal() { DeleteFileA(ready_dos_.c_str()); }

  const std::string& Error() const { return error_; }
  const tolvasim::ReadyLine& Ready() const { return ready_; }

 private:
  std::string ready_unix_, ready_dos_, error_;
  tolvasim::ReadyLine ready_;
};

// This has to be a macro: the skip and the ASSERT return from the test itself, and the terminal is
// declared in the caller's scope, where it lives until that scope ends.
#define START_TERMINAL(name, ...)                                                             \
  if (!Exists(DosPath(TOLVA_NATIVE_SIM))) {                                                   \
    GTEST_SKIP() << "build the linux preset first: no native simulator at " TOLVA_NATIVE_SIM; \
  }                                                                                           \
  NativeTerminal name(std::vector<std::string>{__VA_ARGS__});                                 \
  ASSERT_EQ(name.Error(), "")

class Bstr {
 public:
  explicit Bstr(const std::string& text) {
    // Widens byte by byte, so the text must be plain ASCII.
    const std::wstring wide(text.begin(), text.end());
    value_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  ~Bstr() { SysFreeString(value_); }
  BSTR* get() { return &value_; }

 private:
  BSTR value_ = nullptr;
};

int32_t LastError(int32_t machine) {
  // The starting value is not an error code the tests expect, so a call that stores nothing can't
  // pass for success.
  int32_t code = -1000;
  _GetLastError(machine, &code);
  return code;
}

bool Known(int32_t machine) {
  int32_t code = 0;
  return _GetLastError(machine, &code) == 1;
}

// The tests ask for port 0, so the real port is known only from the ready line.
int32_t ConnectTcp(int32_t machine, const NativeTerminal& terminal, int32_t key = 0) {
  Bstr address(terminal.Ready().host);
  return _ConnectTcpip(machine, address.get(), terminal.Ready().port, key);
}

TEST(WindowsTcp, ConnectsAndIdentifies) {
  START_TERMINAL(terminal, "--tcp", "127.0.0.1:0", "--type", "3", "--version", "0x312");
  ASSERT_NE(ConnectTcp(1, terminal), 0);
  EXPECT_EQ(LastError(1), 0);
  _Disconnect(1);
  EXPECT_FALSE(Known(1));
}

TEST(WindowsTcp, AWrongKeyIsRefusedAndLeavesNoContext) {
  START_TERMINAL(terminal, "--tcp", "127.0.0.1:0", "--key", "4242");
  EXPECT_EQ(ConnectTcp(1, terminal, 4241), 0);
  EXPECT_FALSE(Known(1));
  // The same machine number connects with the right key, so the refused attempt left nothing in
  // the way.
  ASSERT_NE(ConnectTcp(1, terminal, 4242), 0);
  EXPECT_EQ(LastError(1), 0);
  _Disconnect(1);
}

TEST(WindowsTcp, ASilentTerminalFailsIdentification) {
  START_TERMINAL(terminal, "--tcp", "127.0.0.1:0", "--silent-after", "0");
  // The connection succeeds although the terminal never identifies itself. The failure shows only
  // as error 3, and the machine still has to be disconnected.
  ASSERT_NE(ConnectTcp(1, terminal), 0);
  EXPECT_EQ(LastError(1), 3);
  _Disconnect(1);
}

TEST(WindowsTcp, TwoThreadsConnectTwoMachinesAtOnce) {
  START_TERMINAL(first, "--tcp", "127.0.0.1:0", "--type", "2");
  START_TERMINAL(second, "--tcp", "127.0.0.1:0", "--type", "9");
  std::atomic<int> failures{0};
  auto run = [&](int32_t machine, const NativeTerminal& terminal) {
    for (int i = 0; i < 10; ++i) {
      if (ConnectTcp(machine, terminal) == 0 || LastError(machine) != 0) ++failures;
      _Disconnect(machine);
    }
  };
  // std::thread copies its arguments. A copied NativeTerminal would delete the ready file when
  // destroyed and so stop the simulator; std::cref passes the original, which outlives both joins.
  std::thread one(run, 1, std::cref(first));
  std::thread two(run, 2, std::cref(second));
  one.join();
  two.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(WindowsRelay, ReachesANativeTerminalRegisteredOnTheRelay) {
  const auto relay = tvlink::StartRelay("127.0.0.1", 0);
  ASSERT_TRUE(relay);
  const std::string relay_at = "127.0.0.1:" + std::to_string(relay->Port());
  START_TERMINAL(terminal, "--relay", relay_at, "--device-id", "5eed", "--key", "31");
  // The terminal registers as 5eed and is looked up as 5EED, so the match must not depend on
  // letter case.
  Bstr device("5EED");
  Bstr address("127.0.0.1");
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int32_t info = -1;
  // Here the call returns the machine number, with 0 for failure; it is not chosen by the caller
  // as with TCP.
  const int32_t machine = _ConnectP2p(device.get(), address.get(), relay->Port(), 31, &info);
  ASSERT_NE(machine, 0);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(LastError(machine), 0);
  _Disconnect(machine);
  // The key is 30 where the terminal has 31, so no machine is returned and info is no longer 0.
  EXPECT_EQ(_ConnectP2p(device.get(), address.get(), relay->Port(), 30, &info), 0);
  EXPECT_NE(info, 0);
  relay->Stop();
}

// COM7 leads to the simulator's pseudo-terminal through the wine prefix.
std::string ComLink(int port) {
  const char* prefix = std::getenv("WINEPREFIX");
  // For port 7 this gives dosdevices/com7 under the prefix. An empty result means that WINEPREFIX
  // is not set, and the test is skipped.
  return prefix ? std::string(prefix) + "/dosdevices/com" + std::to_string(port) : "";
}

TEST(WindowsSerial, ConnectsOverAComPortMappedToThePseudoTerminal) {
  if (ComLink(7).empty()) GTEST_SKIP() << "WINEPREFIX is not set";
  for (const char* damaged : {"-1", "0"}) {
    SCOPED_TRACE(::testing::Message() << "damaged frame " << damaged);
    // The link is a Linux path already and goes to the simulator unchanged. The terminal ends with
    // each round, before the next one takes the same COM port.
    START_TERMINAL(terminal, "--pty", "--pty-link", ComLink(7), "--type", "8", "--version", "2",
                   "--corrupt-frame", damaged);
    EXPECT_EQ(_ConnectSerial(1, 7, 0), 1);
    EXPECT_EQ(LastError(1), 0);
    _Disconnect(1);
  }
}

}  // namespace
