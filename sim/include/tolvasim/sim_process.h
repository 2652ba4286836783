// Runs the tolva-sim program as a child process and waits for its ready
// lines: what tolvactl and tests use when the terminal must live in another
// process (a host under wine, or a host that should not share our threads).
#pragma once

#include <tolvasim/ready_line.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvasim {

class SimProcess {
 public:
  // Starts program with arguments and waits up to timeout_ms for
  // ready_count ready lines. Throws std::runtime_error when it cannot start,
  // exits first or stays silent; the child is gone by then.
  static std::unique_ptr<SimProcess> Launch(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments,
                                            int ready_count = 1, int timeout_ms = 10000);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::vector<ReadyLine>& Ready() const { return ready_; }
  const ReadyLine& First() const { return ready_.front(); }

  // Asks the simulator to stop (Linux: SIGTERM; Windows: by deleting the
  // ready file it watches, then ends it after 5 s), waits and returns its
  // exit status (128 + signal when a signal ended it). Idempotent.
  int Stop();
  // Waits up to timeout_ms for the simulator to end by itself; its exit
  // status, or nothing while it still runs.
  std::optional<int> WaitForExit(int timeout_ms);

 private:
  SimProcess() = default;
  // Linux: the process id and the read end of its standard output; Windows:
  // their handles, the job that ends the child with us and the ready file.
  intptr_t pid_ = -1;
  intptr_t stdout_fd_ = -1;
  intptr_t job_ = -1;
  std::filesystem::path ready_file_;
  int exit_status_ = -1;
  std::vector<ReadyLine> ready_;
};

// tolva-sim (tolva-sim.exe) beside the running program, or $TOLVA_SIM when set.
std::filesystem::path FindSimulatorProgram();

}  // namespace tolvasim
