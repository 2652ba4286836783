// The fixture on Linux: the simulator through the launcher (ready line on
// its standard output, SIGTERM to stop), serial ports through the
// transport's TOLVA_SERIAL_PATTERN, the identification line on stderr.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fixture_platform.h"
#include "tolvasim/sim_process.h"

namespace e2e {
namespace {

// Wraps a launched simulator process as a SimChild and keeps one temporary folder of serial port
// links. The object LaunchSimulator returns owns the process, and both the ready line and the stop
// go through it. The serial side is independent: the first SerialLinkPath call makes the folder
// and sets the pattern, which this code leaves unset until then.
constexpr int kReadyWaitMs = 15000;

class LaunchedSimulator : public SimChild {
 public:
  explicit LaunchedSimulator(std::unique_ptr<tolvasim::SimProcess> process)
      : process_(std::move(process)) {}
  const tolvasim::ReadyLine& Ready() const override { return process_->First(); }
  // Leaves the problem string untouched; the exit status is the only result.
  int Stop(std::string&) override { return process_->Stop(); }

 private:
  std::unique_ptr<tolvasim::SimProcess> process_;
};

// One folder of port links for the whole run: the pattern is process-wide.
class SerialFolder {
 public:
  SerialFolder() {
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/tolva-e2e-serial-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a serial port folder");
    directory_ = pattern;
    // Link must build the same names: for number 3 both mean "port3" in this folder. The final 1
    // replaces an inherited value.
    setenv("TOLVA_SERIAL_PATTERN", (directory_ / "port{n}").c_str(), 1);
  }
  ~SerialFolder() {
    // With an error code a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  std::string Link(int number) const { return directory_ / ("port" + std::to_string(number)); }

 private:
  std::filesystem::path directory_;
};

}  // namespace

std::unique_ptr<SimChild> LaunchSimulator(const std::vector<std::string>& arguments,
                                          const std::string&) {
  return std::make_unique<LaunchedSimulator>(
      tolvasim::SimProcess::Launch(SimulatorProgram(), arguments, 1, kReadyWaitMs));
}

std::string SimulatorProgram() { return TOLVA_SIM_PROGRAM; }

bool SimulatorFound() { return std::filesystem::exists(SimulatorProgram()); }

std::filesystem::path Local(const std::string& unix_path) { return unix_path; }

std::string SerialLinkPath(int number) {
  // Built on the first call and removed at normal exit; if the constructor throws, the next call
  // tries again.
  static const SerialFolder folder;
  return folder.Link(number);
}

TransportCalls LoadTransportCalls() {
  // Matched to the members by position, so the order matters.
  return {&tvlink_select_machine, &tvlink_open_tcp,      &tvlink_send_command,
          &tvlink_receive_reply,  &tvlink_receive_block, &tvlink_close};
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

// Standard error goes to a file while the line is listened for.
struct FamilyLine::Capture {
  int saved_fd = -1;
  std::filesystem::path file;
  bool finished = false;
};

FamilyLine::FamilyLine() : capture_(std::make_unique<Capture>()) {
  // The library writes its line only when asked to.
  setenv("TOLVA_DEBUG", "1", 1);
  capture_->file = std::filesystem::temp_directory_path() /
                   ("tolva-e2e-stderr-" + std::to_string(getpid()) + "-" +
                    std::to_string(reinterpret_cast<uintptr_t>(this)));
  const int fd = open(capture_->file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot capture standard error");
  fflush(stderr);
  capture_->saved_fd = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

std::optional<int> FamilyLine::Finish() {
  if (capture_->finished) return std::nullopt;
  capture_->finished = true;
  fflush(stderr);
  dup2(capture_->saved_fd, STDERR_FILENO);
  close(capture_->saved_fd);
  unsetenv("TOLVA_DEBUG");
  std::ifstream in(capture_->file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(capture_->file);
  // Passed on, so that a sanitizer's report written meanwhile is not lost.
  std::fputs(text.str().c_str(), stderr);
  return ParseFamilyLine(text.str());
}

FamilyLine::~FamilyLine() { Finish(); }

}  // namespace e2e
