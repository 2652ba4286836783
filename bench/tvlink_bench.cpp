// TVLINK64 over loopback TCP: an 8,000,000-byte block through the exported
// operations, on a keyless link and on a keyed (sealed) one, beside the same
// bytes over a plain socket in the same run; a block over a pseudo-terminal
// (a serial link) beside raw pty bytes; and the round trip of one command
// exchange.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <tvlink.h>
#include <tvlink/terminal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kBlockBytes = 8000000;
constexpr uint16_t kGiveBlock = 0x901;
constexpr uint16_t kEcho = 0x900;
constexpr int32_t kMachine = 1;

const std::vector<uint8_t>& Block() {
  static const std::vector<uint8_t> block = [] {
    std::vector<uint8_t> b(kBlockBytes);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return b;
  }();
  return block;
}

// kGiveBlock's parameter is the block's size (0: kBlockBytes).
void Serve(tvlink::TerminalLink& link) {
  tvlink::Command c;
  while (link.ReceiveCommand(c, -1)) {
    if (c.code == kGiveBlock) {
      const uint32_t size = c.parameter == 0 ? kBlockBytes : std::min(c.parameter, kBlockBytes);
      if (link.SendReply(1, size)) link.SendBlock(std::span(Block()).first(size));
    } else {
      link.SendReply(1, c.parameter);
    }
  }
}

constexpr int32_t kKey = 0x2468ACE;

tvlink::ListenOptions WithKey(int32_t key) {
  tvlink::ListenOptions options;
  options.key = static_cast<uint32_t>(key);
  return options;
}

// A terminal and an open link to it, for the whole run; key 0: keyless.
struct TvlinkPeer {
  std::unique_ptr<tvlink::TerminalListener> terminal;
  bool open = false;
  explicit TvlinkPeer(int32_t key)
      : terminal(tvlink::ListenTcp("127.0.0.1", 0, WithKey(key), Serve)) {
    tvlink_select_machine(kMachine);
    open = tvlink_open_tcp(kLoopback, terminal->Port(), key, 1, 0) != 0;
  }
  ~TvlinkPeer() { tvlink_close(); }
};

bool TvlinkBlock(std::vector<uint8_t>& into) {
  uint16_t word = 0;
  uint32_t value = 0;
  return tvlink_send_command(kGiveBlock, 0, uint32_t(into.size()), 5000) &&
         tvlink_receive_reply(&word, &value, 5000) &&
         tvlink_receive_block(into.data(), int32_t(into.size()), 5000);
}

// The same bytes with nothing but a socket: a one-byte request, then the
// block written whole and read whole.
struct RawPeer {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int client = -1;
  std::thread server;

  RawPeer() {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(kLoopback);
    socklen_t len = sizeof sa;
    bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    server = std::thread([this] {
      const int s = accept(listener, nullptr, nullptr);
      char request;
      while (read(s, &request, 1) == 1) {
        const auto& block = Block();
        for (size_t sent = 0; sent < block.size();) {
          const ssize_t n = write(s, block.data() + sent, block.size() - sent);
          if (n <= 0) break;
          sent += size_t(n);
        }
      }
      close(s);
    });
    client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~RawPeer() {
    shutdown(client, SHUT_RDWR);
    close(client);
    server.join();
    close(listener);
  }

  bool Transfer(std::vector<uint8_t>& into) {
    if (write(client, "x", 1) != 1) return false;
    for (size_t got = 0; got < into.size();) {
      const ssize_t n = read(client, into.data() + got, into.size() - got);
      if (n <= 0) return false;
      got += size_t(n);
    }
    return true;
  }
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Each iteration moves a block of into.size() bytes once through TVLINK64
// (the link open on kMachine) and once by `raw`; the reported time is
// TVLINK64's, the ratio tvlink/raw.
template <class Raw>
void MeasureBlock(benchmark::State& state, std::vector<uint8_t>& into, Raw& raw) {
  double tvlink_total = 0, raw_total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!TvlinkBlock(into)) state.SkipWithError("TVLINK64 block failed");
    auto t1 = std::chrono::steady_clock::now();
    if (!raw.Transfer(into)) state.SkipWithError("raw transfer failed");
    auto t2 = std::chrono::steady_clock::now();
    tvlink_total += Seconds(t1 - t0);
    raw_total += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(into.size()));
  const double n = double(state.iterations());
  state.counters["tvlink_ms"] = 1000 * tvlink_total / n;
  state.counters["raw_ms"] = 1000 * raw_total / n;
  state.counters["ratio"] = raw_total > 0 ? tvlink_total / raw_total : 0;
}

// Against the plain socket.
void BlockVsRawSocket(benchmark::State& state, int32_t key) {
  TvlinkPeer tvlink_peer(key);
  if (!tvlink_peer.open) state.SkipWithError("the link did not open");
  RawPeer raw_peer;
  std::vector<uint8_t> into(kBlockBytes);
  MeasureBlock(state, into, raw_peer);
}
void BM_Block8000000TvlinkVsRawSocket(benchmark::State& state) { BlockVsRawSocket(state, 0); }
BENCHMARK(BM_Block8000000TvlinkVsRawSocket)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same on a keyed link: every segment sealed and opened (AES-256-GCM).
void BM_Block8000000KeyedVsRawSocket(benchmark::State& state) { BlockVsRawSocket(state, kKey); }
BENCHMARK(BM_Block8000000KeyedVsRawSocket)->UseManualTime()->Unit(benchmark::kMillisecond);

// A serial link over a pseudo-terminal: 4 KiB segments, each acknowledged.
// Smaller than the TCP block: a serial line is slow, and so is this.
uint32_t PtyBlockBytes() {
  const char* value = std::getenv("TOLVA_BENCH_SHORT");
  return value != nullptr && value[0] != '\0' && value[0] != '0' ? 100000 : 1000000;
}

// A terminal on a pty and a serial link open to it, for the whole run.
struct TvlinkPtyPeer {
  std::unique_ptr<tvlink::TerminalListener> terminal;
  bool open = false;
  TvlinkPtyPeer() : terminal(tvlink::ListenPty({}, Serve)) {
    if (!terminal) return;
    // A pattern without {n}: every port number names this pty.
    setenv("TOLVA_SERIAL_PATTERN", terminal->Where().c_str(), 1);
    tvlink_select_machine(kMachine);
    open = tvlink_open_serial(1, 0) != 0;
  }
  ~TvlinkPtyPeer() {
    tvlink_close();
    unsetenv("TOLVA_SERIAL_PATTERN");
  }
};

// The same bytes over a raw pty and nothing else: a one-byte request on the
// slave side, the block written whole on the master side.
struct RawPtyPeer {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  int slave = -1;
  size_t bytes;
  std::thread server;

  explicit RawPtyPeer(size_t size) : bytes(size) {
    char name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
      return;
    }
    slave = open(name, O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave < 0 || tcgetattr(slave, &tio) != 0) return;
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    server = std::thread([this] {
      char request;
      // Reads fail once the slave side is closed.
      while (read(master, &request, 1) == 1) {
        const auto block = std::span(Block()).first(bytes);
        for (size_t sent = 0; sent < block.size();) {
          const ssize_t n = write(master, block.data() + sent, block.size() - sent);
          if (n <= 0) break;
          sent += size_t(n);
        }
      }
    });
  }
  ~RawPtyPeer() {
    if (slave >= 0) close(slave);
    if (server.joinable()) server.join();
    if (master >= 0) close(master);
  }

  bool Transfer(std::vector<uint8_t>& into) {
    if (slave < 0 || write(slave, "x", 1) != 1) return false;
    for (size_t got = 0; got < into.size();) {
      const ssize_t n = read(slave, into.data() + got, into.size() - got);
      if (n <= 0) return false;
      got += size_t(n);
    }
    return true;
  }
};

// The block through TVLINK64's serial link against the raw pty.
void BM_BlockOverPtyVsRawPty(benchmark::State& state) {
  TvlinkPtyPeer tvlink_peer;
  if (!tvlink_peer.open) state.SkipWithError("the serial link did not open");
  RawPtyPeer raw_peer(PtyBlockBytes());
  std::vector<uint8_t> into(PtyBlockBytes());
  MeasureBlock(state, into, raw_peer);
  state.counters["block_bytes"] = double(into.size());
}
BENCHMARK(BM_BlockOverPtyVsRawPty)->UseManualTime()->Unit(benchmark::kMillisecond);

// One command and its reply: the cost of a round trip through the library;
// argument 0 keyless, 1 keyed.
void BM_CommandRoundTrip(benchmark::State& state) {
  TvlinkPeer peer(state.range(0) ? kKey : 0);
  uint32_t parameter = 0;
  for (auto _ : state) {
    uint16_t word = 0;
    uint32_t value = 0;
    if (!tvlink_send_command(kEcho, 0, ++parameter, 5000) ||
        !tvlink_receive_reply(&word, &value, 5000) || value != parameter) {
      state.SkipWithError("exchange failed");
    }
  }
  state.counters["round_trips"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
