// A general log of 600,000 12-byte records (7.2 MB) read from tolva-sim over
// loopback, beside the same bytes over a plain socket plus one memcpy in the
// same run: read only, and read with every record got; the terminal's
// replies per read (which must not grow with the log); and the cost of a
// get, one at a time and 600,000 in a loop.
#include <benchmark/benchmark.h>
#include <tolva.h>
#include <tolvasim/forwarding_link.h>
#include <tolvasim/handlers.h>
#include <tolvasim/terminal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "handlers/logs/wire.h"
#include "raw_socket_peer.h"

namespace {

constexpr int32_t kMachine = 1;
constexpr int kFamily = 9;  // 12-byte general records in one block
constexpr uint32_t kVersion = 0x10;
constexpr uint16_t kGeneralLogRecords = 0x107;

uint32_t Records() { return bench::ShortRun() ? 30'000 : 600'000; }

// Counts the replies a handler sends: each is one wait of the host.
class ReplyCountingLink final : public tolvasim::ForwardingLink {
 public:
  ReplyCountingLink(tvlink::TerminalLink& link, std::atomic<uint64_t>& replies)
      : ForwardingLink(link), replies_(replies) {}
  bool SendReply(uint16_t word, uint32_t value) override {
    ++replies_;
    return ForwardingLink::SendReply(word, value);
  }

 private:
  std::atomic<uint64_t>& replies_;
};

// A simulated terminal holding the log, connected as kMachine.
struct SimulatedTerminal {
  std::unique_ptr<tolvasim::Terminal> terminal;
  std::atomic<uint64_t> replies{0};

  SimulatedTerminal() {
    tolvasim::TerminalOptions options;
    options.state.identity.identity = *tolvasim::IdentityOf(kFamily, kVersion, nullptr);
    options.state.general_log.generate = tolvasim::logs::LogGeneration{Records(), 7};
    auto handlers =
        std::make_shared<tolvasim::HandlerRegistry>(tolvasim::HandlerRegistry::Builtin());
    const tolvasim::Handler records = *handlers->Find(kGeneralLogRecords);
    handlers->Add(kGeneralLogRecords,
                  [this, records](tolvasim::TerminalState& state, tvlink::TerminalLink& link,
                                  const tvlink::Command& command) {
                    ReplyCountingLink counted(link, replies);
                    records(state, counted, command);
                  });
    options.handlers = handlers;
    terminal = tolvasim::Terminal::Start(std::move(options));
    bench::Connect(kMachine, terminal->Port());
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

// The same bytes over a plain socket, then copied once: what the library's
// read is held against.
class RawTransferAndCopy {
 public:
  explicit RawTransferAndCopy(std::vector<uint8_t> bytes)
      : peer_(std::move(bytes)), into_(peer_.Size()), copy_(peer_.Size()) {}
  bool Run() {
    if (!peer_.Transfer(into_)) return false;
    std::memcpy(copy_.data(), into_.data(), into_.size());
    benchmark::DoNotOptimize(copy_.data());
    return true;
  }
  size_t Size() const { return peer_.Size(); }

 private:
  tolva_bench::RawSocketPeer peer_;
  std::vector<uint8_t> into_;
  std::vector<uint8_t> copy_;
};

int32_t GetOne() {
  int32_t p[10];
  return _GetGeneralLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8],
                            &p[9]);
}

uint32_t GetAll() {
  uint32_t got = 0;
  while (GetOne() == 1) ++got;
  return got;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Each iteration reads the whole log (and, with_gets, gets every record),
// then moves the same bytes over the plain socket and copies them once.
// Reported: the library's time; counters split it and give the ratio.
void ReadAgainstRaw(benchmark::State& state, bool with_gets) {
  SimulatedTerminal terminal;
  RawTransferAndCopy raw(terminal.WireBytes());
  double read_total = 0, get_total = 0, raw_total = 0;
  const uint64_t replies_before = terminal.replies;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (_ReadAllGLogData(kMachine) != 1) state.SkipWithError("read failed");
    const auto t1 = std::chrono::steady_clock::now();
    if (with_gets && GetAll() != Records()) state.SkipWithError("records missing");
    const auto t2 = std::chrono::steady_clock::now();
    if (!raw.Run()) state.SkipWithError("raw transfer failed");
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
  state.counters["raw_and_memcpy_ms"] = 1000 * raw_total / n;
  state.counters["round_trips_per_read"] =
      static_cast<double>(terminal.replies - replies_before) / n;
  if (with_gets) {
    state.counters["gets_ms"] = 1000 * get_total / n;
    state.counters["ns_per_get"] = 1e9 * get_total / n / Records();
    state.counters["ratio"] = raw_total > 0 ? (read_total + get_total) / raw_total : 0;
  } else {
    state.counters["ratio"] = raw_total > 0 ? read_total / raw_total : 0;
  }
}

void BM_ReadLogVsRawPlusMemcpy(benchmark::State& state) { ReadAgainstRaw(state, false); }
BENCHMARK(BM_ReadLogVsRawPlusMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadLogAndGetEachVsRawPlusMemcpy(benchmark::State& state) { ReadAgainstRaw(state, true); }
BENCHMARK(BM_ReadLogAndGetEachVsRawPlusMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// Every record of a read, got in one loop; the read is outside the timing.
void BM_GetEveryRecordInALoop(benchmark::State& state) {
  SimulatedTerminal terminal;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    _ReadAllGLogData(kMachine);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    if (GetAll() != Records()) state.SkipWithError("records missing");
    const double seconds = Seconds(std::chrono::steady_clock::now() - t0);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["records"] = Records();
  state.counters["ns_per_get"] = 1e9 * total / static_cast<double>(state.iterations()) / Records();
}
BENCHMARK(BM_GetEveryRecordInALoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
