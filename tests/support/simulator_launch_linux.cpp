// The simulator on Linux: started through the launcher (ready line on its
// standard output, SIGTERM to stop), serial ports through the transport's
// TOLVA_SERIAL_PATTERN.
#include <stdlib.h>
#include <tolvasim/sim_process.h>
#include <unistd.h>

#include <stdexcept>

#include "support/simulator_launch.h"

namespace testing_support {
namespace {

constexpr int kReadyWaitMs = 15000;

class LaunchedSimulator : public SimChild {
 public:
  explicit LaunchedSimulator(std::unique_ptr<tolvasim::SimProcess> process)
      : process_(std::move(process)) {}
  const tolvasim::ReadyLine& Ready() const override { return process_->First(); }
  int Stop(std::string&) override { return process_->Stop(); }

 private:
  std::unique_ptr<tolvasim::SimProcess> process_;
};

// One folder of port links for the whole run: the pattern is process-wide.
class SerialFolder {
 public:
  SerialFolder() {
    char pattern[] = "/tmp/tolva-e2e-serial-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a serial port folder");
    directory_ = pattern;
    setenv("TOLVA_SERIAL_PATTERN", (directory_ / "port{n}").c_str(), 1);
  }
  ~SerialFolder() {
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
  static const SerialFolder folder;
  return folder.Link(number);
}

void KeepLinksOnLoopback() { setenv("TVLINK_ALLOWED_NETWORKS", "loopback", 1); }

}  // namespace testing_support
