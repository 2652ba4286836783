// The user list of 1,000,000 narrow records (8 MB; 10,000 in the short
// form) read from tolva-sim over loopback and every entry got, beside a
// plain socket moving as many bytes in the same run; and one write-and-read
// round trip per kind of credential.
#include <benchmark/benchmark.h>
#include <tolva.h>
#include <tolvasim/terminal.h>

#include <chrono>
#include <vector>

#include "bench_support.h"
#include "raw_socket_peer.h"

namespace {

using tolva_bench::RawSocketPeer;

constexpr int32_t kMachine = 1;
constexpr uint32_t kFingersEach = 10;  // one list record per credential
constexpr uint32_t kNarrowRecordBytes = 8;
// 100,000 users (1,000 in the short form).
uint32_t Users() { return bench::ShortRun() ? 1'000 : 100'000; }
uint32_t Records() { return Users() * kFingersEach; }

// A simulated terminal of a family with narrow records in one block,
// connected as kMachine; with_list: holding the users of the list.
struct SimulatedTerminal {
  std::unique_ptr<tolvasim::Terminal> terminal;
  explicit SimulatedTerminal(bool with_list) {
    tolvasim::TerminalOptions options;
    options.state.identity.identity = *tolvasim::IdentityOf(3, 0x150, nullptr);
    if (with_list) {
      for (uint32_t user = 1; user <= Users(); ++user) {
        auto& credentials = options.state.users.users[user].credentials;
        for (uint32_t finger = 0; finger < kFingersEach; ++finger) credentials[finger];
      }
    }
    terminal = tolvasim::Terminal::Start(std::move(options));
    const std::u16string text = u"127.0.0.1";
    BSTR address = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    _ConnectTcpip(kMachine, &address, terminal->Port(), 0);
    SysFreeString(address);
  }
  ~SimulatedTerminal() { _Disconnect(kMachine); }
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Each iteration reads the list and gets every entry, then moves 8 MB over
// the plain socket. Reported: read+get time; counters split it and give the
// raw transfer and the ratio.
void BM_ReadMillionUserRecordsAndGetEach(benchmark::State& state) {
  SimulatedTerminal terminal(true);
  RawSocketPeer raw(std::vector<uint8_t>(size_t{Records()} * kNarrowRecordBytes, 0x5A));
  std::vector<uint8_t> into(raw.Size());
  double read_total = 0, get_total = 0, raw_total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (_ReadAllUserID(kMachine) != 1) state.SkipWithError("read failed");
    const auto t1 = std::chrono::steady_clock::now();
    uint32_t got = 0;
    int32_t p[5];
    while (_GetAllUserID(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4]) == 1) ++got;
    const auto t2 = std::chrono::steady_clock::now();
    if (got != Records()) state.SkipWithError("entries missing");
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
  state.counters["ns_per_get"] = 1e9 * get_total / n / Records();
}
BENCHMARK(BM_ReadMillionUserRecordsAndGetEach)->UseManualTime()->Unit(benchmark::kMillisecond);

// One credential written and read back: argument 0 a template (slot 0),
// 10 a password, 17 the large record (two blocks out, one in).
void BM_CredentialRoundTrip(benchmark::State& state) {
  SimulatedTerminal terminal(false);
  const auto slot = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> data(27668, 0x33);
  const size_t bytes = slot == 0 ? 1416 : slot == 17 ? 27668 : 4;
  int32_t privilege = 0;
  int32_t value = 0;
  for (auto _ : state) {
    if (_SetEnrollData1(kMachine, 42, slot, 1, data.data(), 1234) != 1 ||
        _GetEnrollData1(kMachine, 42, slot, &privilege, data.data(), &value) != 1) {
      state.SkipWithError("round trip failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes * (slot == 17 ? 3 : 2)));
}
BENCHMARK(BM_CredentialRoundTrip)->Arg(0)->Arg(10)->Arg(17)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
