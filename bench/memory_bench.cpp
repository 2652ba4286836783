// Resident memory of connected terminals, the library's and the
// transport's together, against a tolva-sim child process: idle after
// connecting, and after each has read a log of about 8 MB (what remains
// beyond the records the library must keep for the gets).
#include <benchmark/benchmark.h>

#include <array>

#include "bench_support.h"

namespace {

constexpr uint32_t kLargeLogRecords = 600'000;  // 12-byte records: 7.2 MB
constexpr uint32_t kRecordSize = 12;

int IdleTerminals() { return bench::ShortRun() ? 50 : 1000; }
int ReadingTerminals() { return bench::ShortRun() ? 2 : 8; }
uint32_t LargeLogRecords() { return bench::ShortRun() ? 60'000 : kLargeLogRecords; }

constexpr int32_t kFirstMachine = 1000;

void BM_IdleConnectedTerminals(benchmark::State& state) {
  const auto sim = bench::LaunchTerminals({"--type 9 --version 0x10"});
  const uint16_t port = sim->First().port;
  // The first connection starts what the transport keeps for all links.
  if (!bench::Connect(1, port)) state.SkipWithError("connect failed");
  const int n = IdleTerminals();
  double per_terminal = 0;
  for (auto _ : state) {
    const long before = bench::ResidentBytes();
    for (int32_t i = 0; i < n; ++i) {
      if (!bench::Connect(kFirstMachine + i, port)) {
        state.SkipWithError("connect failed");
        break;
      }
    }
    per_terminal = static_cast<double>(bench::ResidentBytes() - before) / n;
    state.PauseTiming();
    for (int32_t i = 0; i < n; ++i) _Disconnect(kFirstMachine + i);
    state.ResumeTiming();
  }
  _Disconnect(1);
  state.counters["terminals"] = n;
  state.counters["resident_bytes_per_terminal"] = per_terminal;
}
BENCHMARK(BM_IdleConnectedTerminals)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TerminalsAfterALargeRead(benchmark::State& state) {
  const uint32_t records = LargeLogRecords();
  const std::string state_file = bench::LogStateFile(records);
  const auto sim = bench::LaunchTerminals({"--type 9 --version 0x10 --state " + state_file});
  const uint16_t port = sim->First().port;
  if (!bench::Connect(1, port)) state.SkipWithError("connect failed");
  const int n = ReadingTerminals();
  double beyond_records = 0;
  for (auto _ : state) {
    const long before = bench::ResidentBytes();
    for (int32_t i = 0; i < n; ++i) {
      if (!bench::Connect(kFirstMachine + i, port) || _ReadAllGLogData(kFirstMachine + i) != 1) {
        state.SkipWithError("read failed");
        break;
      }
    }
    const double per_terminal = static_cast<double>(bench::ResidentBytes() - before) / n;
    beyond_records = per_terminal - static_cast<double>(records) * kRecordSize;
    state.PauseTiming();
    for (int32_t i = 0; i < n; ++i) _Disconnect(kFirstMachine + i);
    state.ResumeTiming();
  }
  _Disconnect(1);
  std::remove(state_file.c_str());
  state.counters["terminals"] = n;
  state.counters["block_bytes"] = static_cast<double>(records) * kRecordSize;
  state.counters["resident_bytes_per_terminal_beyond_records"] = beyond_records;
}
BENCHMARK(BM_TerminalsAfterALargeRead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
