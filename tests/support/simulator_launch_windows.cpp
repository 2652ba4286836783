// The simulator under wine: the native program started through
// CreateProcess. Wine starts a Linux program but hands back neither its
// output nor a handle to wait on, so the simulator writes its ready line to a
// file, stops when that file is deleted and then writes its exit status to a
// second file. Serial ports are COM ports mapped in the wine prefix.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/simulator_launch.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReadyWait = std::chrono::seconds(15);
constexpr auto kStopWait = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(5);
// A simulator whose test vanished ends by itself after this.
constexpr const char* kLifetimeSeconds = "600";

bool WaitFor(const std::filesystem::path& file, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (!std::filesystem::exists(file)) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Quoted(const std::string& word) {
  return word.find_first_of(" \t\"") == std::string::npos ? word : "\"" + word + "\"";
}

class WineSimulator : public SimChild {
 public:
  WineSimulator(const std::vector<std::string>& arguments, const std::string& directory)
      : ready_file_(directory + "/ready"), stopped_file_(directory + "/stopped") {
    std::string command = Quoted(SimulatorProgram());
    for (const std::string& word : arguments) command += " " + Quoted(word);
    command += " --ready-file " + Quoted(ready_file_) + " --stopped-file " + Quoted(stopped_file_) +
               " --lifetime " + kLifetimeSeconds;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      throw std::runtime_error("cannot start " + command);
    }
    // For a Linux program wine hands back no process handle, and a thread
    // handle value that is not ours: closing it would close another
    // object of this process (a relay thread's, a socket).
    if (process.hProcess) {
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    // The file appears whole: the simulator renames it into place.
    const auto deadline = Clock::now() + kReadyWait;
    while (!std::filesystem::exists(Local(ready_file_))) {
      if (std::filesystem::exists(Local(stopped_file_))) {
        throw std::runtime_error("tolva-sim ended before it was ready (status " +
                                 FirstLine(Local(stopped_file_)) + "): " + command);
      }
      if (Clock::now() > deadline) throw std::runtime_error("no ready file from " + command);
      std::this_thread::sleep_for(kPoll);
    }
    const std::string line = FirstLine(Local(ready_file_));
    const auto parsed = tolvasim::ParseReadyLine(line);
    if (!parsed) {
      std::filesystem::remove(Local(ready_file_));
      throw std::runtime_error("bad ready line '" + line + "' from " + command);
    }
    ready_ = *parsed;
  }
  ~WineSimulator() override {
    std::string ignored;
    Stop(ignored);
  }

  const tolvasim::ReadyLine& Ready() const override { return ready_; }

  int Stop(std::string& problem) override {
    if (stopped_) return status_;
    stopped_ = true;
    std::error_code ignored;
    std::filesystem::remove(Local(ready_file_), ignored);
    if (!WaitFor(Local(stopped_file_), kStopWait)) {
      problem = "did not stop within " + std::to_string(kStopWait.count()) + " s";
      return status_;
    }
    const std::string line = FirstLine(Local(stopped_file_));
    try {
      status_ = std::stoi(line);
    } catch (const std::exception&) {
      problem = "its stopped file says '" + line + "'";
    }
    return status_;
  }

 private:
  std::string ready_file_, stopped_file_;
  tolvasim::ReadyLine ready_;
  bool stopped_ = false;
  int status_ = -1;
};

std::string WinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && prefix[0] == '/') return prefix;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return std::string(home) + "/.wine";
  }
  throw std::runtime_error("neither WINEPREFIX nor HOME names the wine prefix");
}

}  // namespace

std::unique_ptr<SimChild> LaunchSimulator(const std::vector<std::string>& arguments,
                                          const std::string& unix_directory) {
  return std::make_unique<WineSimulator>(arguments, unix_directory);
}

std::string SimulatorProgram() { return TOLVA_SIM_PROGRAM; }

bool SimulatorFound() { return std::filesystem::exists(Local(SimulatorProgram())); }

std::filesystem::path Local(const std::string& unix_path) {
  std::string dos = "Z:" + unix_path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

std::string SerialLinkPath(int number) {
  return WinePrefix() + "/dosdevices/com" + std::to_string(number);
}

void KeepLinksOnLoopback() { _putenv_s("TVLINK_ALLOWED_NETWORKS", "loopback"); }

}  // namespace testing_support
