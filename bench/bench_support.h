// What the benchmarks share: the short form CI runs, resident memory, and a
// tolva-sim child process the library connects to over loopback.
#pragma once

#include <tolva.h>
#include <tolvasim/sim_process.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// TOLVA_BENCH_SHORT=1 (as CI runs them): small sizes, so that each
// benchmark takes seconds and a change that breaks one is seen; the
// figures are read from the full runs.
inline bool ShortRun() {
  const char* value = std::getenv("TOLVA_BENCH_SHORT");
  return value != nullptr && value[0] != '\0' && value[0] != '0';
}

inline long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// tolva-sim as a child, so that its threads and memory are not counted as
// ours; one terminal per entry of terminals, each a --terminal flag set.
inline std::unique_ptr<tolvasim::SimProcess> LaunchTerminals(
    const std::vector<std::string>& terminals) {
  std::vector<std::string> arguments;
  for (const std::string& flags : terminals) {
    arguments.push_back("--terminal");
    arguments.push_back(flags + " --tcp 127.0.0.1:0");
  }
  arguments.push_back("--lifetime");
  arguments.push_back("3600");
  return tolvasim::SimProcess::Launch(tolvasim::FindSimulatorProgram(), arguments,
                                      static_cast<int>(terminals.size()), 30000);
}

// Connects machine to a terminal listening on 127.0.0.1:port; true on success.
inline bool Connect(int32_t machine, uint16_t port) {
  const std::u16string text = u"127.0.0.1";
  BSTR address = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  const int32_t connected = _ConnectTcpip(machine, &address, port, 0);
  SysFreeString(address);
  return connected == 1;
}

// A state file whose general log holds `records` records made up from a seed.
inline std::string LogStateFile(uint32_t records) {
  const std::string path =
      "/tmp/tolva-bench-log-" + std::to_string(getpid()) + "-" + std::to_string(records) + ".json";
  std::ofstream(path) << R"({"general_log": {"generate": {"count": )" << records
                      << R"(, "seed": 7}}})";
  return path;
}

}  // namespace bench
