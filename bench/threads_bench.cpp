// 64 terminals shared out among 1, 2, 4 and 8 host threads, each thread
// working through its own terminals: administration calls (_GetDeviceTime)
// and small log reads with all their gets. The figure to read is how the
// calls per second grow with the threads (scripts/bench.sh prints the
// ratios to one thread). The terminals run in a tolva-sim child process.
#include <benchmark/benchmark.h>

#include <array>

#include "bench_support.h"

namespace {

constexpr uint32_t kLogRecords = 200;

int Terminals() { return bench::ShortRun() ? 16 : 64; }

// Machine numbers 1..Terminals(), handed out round-robin to the threads.
std::vector<int32_t> MachinesOf(const benchmark::State& state) {
  std::vector<int32_t> mine;
  for (int32_t machine = 1; machine <= Terminals(); ++machine) {
    if ((machine - 1) % state.threads() == state.thread_index()) mine.push_back(machine);
  }
  return mine;
}

void BM_DeviceTimeFrom(benchmark::State& state) {
  const std::vector<int32_t> mine = MachinesOf(state);
  std::array<int32_t, 7> t{};
  for (auto _ : state) {
    for (const int32_t machine : mine) {
      if (_GetDeviceTime(machine, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6]) != 1) {
        state.SkipWithError("_GetDeviceTime failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * mine.size()));
}
BENCHMARK(BM_DeviceTimeFrom)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SmallLogReadWithGetsFrom(benchmark::State& state) {
  const std::vector<int32_t> mine = MachinesOf(state);
  std::array<int32_t, 10> p{};
  for (auto _ : state) {
    for (const int32_t machine : mine) {
      if (_ReadAllGLogData(machine) != 1) {
        state.SkipWithError("read failed");
        return;
      }
      uint32_t got = 0;
      while (_GetGeneralLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                                &p[8], &p[9]) == 1) {
        ++got;
      }
      if (got != kLogRecords) {
        state.SkipWithError("records missing");
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * mine.size()));
}
BENCHMARK(BM_SmallLogReadWithGetsFrom)
    ->ThreadRange(1, 8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string state_file = bench::LogStateFile(kLogRecords);
  std::vector<std::string> terminals(static_cast<size_t>(Terminals()),
                                     "--type 9 --version 0x10 --state " + state_file);
  const auto sim = bench::LaunchTerminals(terminals);
  for (int32_t machine = 1; machine <= Terminals(); ++machine) {
    if (!bench::Connect(machine, sim->Ready()[static_cast<size_t>(machine - 1)].port)) {
      std::fprintf(stderr, "machine %d did not connect\n", machine);
      return 1;
    }
  }
  // One of each call first: the terminals make their logs up on first use.
  for (int32_t machine = 1; machine <= Terminals(); ++machine) {
    std::array<int32_t, 10> p{};
    _GetDeviceTime(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6]);
    _ReadAllGLogData(machine);
  }
  benchmark::RunSpecifiedBenchmarks();
  _DisconnectAll();
  benchmark::Shutdown();
  std::remove(state_file.c_str());
  return 0;
}
