// The parts of the simulator fixture each platform does its own way:
// simulator_launch_linux.cpp starts tolva-sim through the launcher,
// simulator_launch_windows.cpp through wine's CreateProcess. Paths named
// "unix" are as the native simulator names them.
#pragma once

#include <tolvasim/ready_line.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A running simulator started by the platform's launcher.
class SimChild {
 public:
  virtual ~SimChild() = default;
  virtual const tolvasim::ReadyLine& Ready() const = 0;
  // Ends it and waits until it has ended; its exit status, or a message in
  // `problem` when it cannot tell.
  virtual int Stop(std::string& problem) = 0;
};

// Starts the simulator program with arguments and waits for its ready line;
// unix_directory is a folder of the test's own for the launcher's files.
// Throws std::runtime_error.
std::unique_ptr<SimChild> LaunchSimulator(const std::vector<std::string>& arguments,
                                          const std::string& unix_directory);

// The simulator program, and whether it is there (the Windows build needs
// the linux preset's).
std::string SimulatorProgram();
bool SimulatorFound();

// A simulator path as this process opens it: under wine through drive Z:.
std::filesystem::path Local(const std::string& unix_path);

// Where a pseudo-terminal link must be for serial port number to reach it;
// also what the platform needs for that (Linux: the port pattern set).
std::string SerialLinkPath(int number);

// Sets TVLINK_ALLOWED_NETWORKS to loopback for this process and the
// simulators it starts: whatever address a test makes, no link leaves the
// machine.
void KeepLinksOnLoopback();

}  // namespace testing_support
