// A general log of 600,000 12-byte records (7.2 MB) read from tolva-sim over
// loopback and every record got, beside the same bytes over a plain socket
// in the same run; and the cost of one get.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "logs/wire.h"
#include "tolva.h"
#include "tolvasim/terminal.h"

namespace {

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

// The same bytes with nothing but a socket: a one-byte request, then the
// bytes written whole and read whole.
class RawSocketPeer {
 public:
  explicit RawSocketPeer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    server_ = std::thread([this] {
      const int s = accept(listener_, nullptr, nullptr);
      char request;
      while (read(s, &request, 1) == 1) {
        for (size_t sent = 0; sent < bytes_.size();) {
          const ssize_t n = write(s, bytes_.data() + sent, bytes_.size() - sent);
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      }
      close(s);
    });
    connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int on = 1;
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~RawSocketPeer() {
    shutdown(client_, SHUT_RDWR);
    close(client_);
    server_.join();
    close(listener_);
  }
  size_t Size() const { return bytes_.size(); }

  bool Transfer(std::vector<uint8_t>& into) {
    if (write(client_, "x", 1) != 1) return false;
    for (size_t got = 0; got < into.size();) {
      const ssize_t n = read(client_, into.data() + got, into.size() - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  int listener_ = socket(AF_INET, SOCK_STREAM, 0);
  int client_ = socket(AF_INET, SOCK_STREAM, 0);
  std::thread server_;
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
