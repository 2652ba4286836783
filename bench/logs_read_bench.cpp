// A general log of 600,000 12-byte records (7.2 MB) read from tolva-sim over
// loopback and every record got, beside the same bytes over a plain socket
// in the same run; and the cost of one get.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "logs/wire.h"
#include "raw_socket_peer.h"
#include "tolva.h"
#include "tolvasim/terminal.h"

namespace {

using tolva_bench::RawSocketPeer;

constexpr int32_t kMachine = 1;
constexpr uint32_t kRecords = 600'000;
constexpr int kFamily = 9;  // 12-byte general records in one block
constexpr uint32_t kVersion = 0x10;

// A simulated terminal holding the log, connected as kMachine.
struct SimulatedTerminal {
  std::unique_ptr<tolvasim::Terminal> terminal;
  SimulatedTerminal() {
    tolvasim::TerminalOptions options;
    options.state.identity.identity = *tolvasim::IdentityOf(kFamily, kVersion, nullptr);
    options.state.general_log.generate = tolvasim::logs::LogGeneration{kRecords, 7};
    terminal = tolvasim::Terminal::Start(std::move(options));
    const std::u16string text = u"127.0.0.1";
    BSTR address = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    _ConnectTcpip(kMachine, &address, terminal->Port(), 0);
    SysFreeString(address);
    _ReadAllGLogData(kMachine);  // the simulator makes the log up on first use
  }
  ~SimulatedTerminal() { _Disconnect(kMachine); }

  // The wire bytes the simulator sends for the log.
  std::vector<uint8_t> WireBytes() {
    const auto state = terminal->Snapshot();
    const auto formats = tolvasim::logs::FormatsOf(state.identity.identity);
    std::vector<uint8_t> bytes;
    for (const auto& record : state.general_log.records) {
      tolvasim::logs::EncodeGeneral(record, formats.general, false, bytes);
    }
    return bytes;
  }
};

int32_t GetOne() {
  int32_t p[10];
  return _GetGeneralLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8],
                            &p[9]);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Each iteration reads the whole log and gets every record, then moves the
// same bytes over the plain socket. Reported: read+get time; counters split
// it and give the raw transfer and the ratio.
void BM_Read600000RecordsAndGetEach(benchmark::State& state) {
  SimulatedTerminal terminal;
  RawSocketPeer raw(terminal.WireBytes());
  std::vector<uint8_t> into(raw.Size());
  double read_total = 0, get_total = 0, raw_total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (_ReadAllGLogData(kMachine) != 1) state.SkipWithError("read failed");
    const auto t1 = std::chrono::steady_clock::now();
    uint32_t got = 0;
    while (GetOne() == 1) ++got;
    const auto t2 = std::chrono::steady_clock::now();
    if (got != kRecords) state.SkipWithError("records missing");
    if (!raw.Transfer(into)) state.SkipWithError("raw transfer failed");
    const auto t3 = std::chrono::steady_clock::now();
    read_total += Seconds(t1 - t0);
    get_total += Seconds(t2 - t1);
    raw_total += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t2 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(raw.Size()));
  state.counters["read_ms"] = 1000 * read_total / n;
  state.counters["gets_ms"] = 1000 * get_total / n;
  state.counters["raw_socket_ms"] = 1000 * raw_total / n;
  state.counters["read_vs_raw"] = raw_total > 0 ? read_total / raw_total : 0;
  state.counters["ns_per_get"] = 1e9 * get_total / n / kRecords;
}
BENCHMARK(BM_Read600000RecordsAndGetEach)->UseManualTime()->Unit(benchmark::kMillisecond);

// One get: decoding one record at the cursor. When the list runs out it is
// read again, outside the timing.
void BM_GetOneRecord(benchmark::State& state) {
  SimulatedTerminal terminal;
  for (auto _ : state) {
    if (GetOne() != 1) {
      state.PauseTiming();
      _ReadAllGLogData(kMachine);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_GetOneRecord)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
