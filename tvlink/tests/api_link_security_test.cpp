// Keyed links end to end over loopback: mutual proof of the key, sealed
// traffic that a capture cannot read, packets that someone on the path
// replays, reorders or changes, and the terminal's back-off after wrong
// proofs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "api_fixture.h"
#include "link/net.h"
#include "link/tcp_link.h"

namespace tvlink::testing {
namespace {

using std::chrono::milliseconds;

constexpr int32_t kLinkKey = 0x5EC0DE;

// A forwarding proxy on 127.0.0.1 for one connection to 127.0.0.1:target,
// recording every byte it passes in either direction: what someone on the
// network would capture.
class RecordingProxy {
 public:
  // Listening starts before the thread does, so a host can connect to Port() as soon as the
  // constructor returns.
  explicit RecordingProxy(uint16_t target) : target_(target) {
    EXPECT_TRUE(net::Listen(kLoopback, port_, listener_));
    thread_ = std::thread([this] { Run(); });
  }
  // The flag is set before the lock is taken. Run checks it under the same lock, so it either sees
  // the flag and returns, or has already stored both links and they are shut down here. The waker
  // ends a wait for a host that never came, and only then can the join finish.
  ~RecordingProxy() {
    stopping_ = true;
    waker_.Wake();
    {
      std::lock_guard lock(mutex_);
      if (host_) host_->Shutdown();
      if (terminal_) terminal_->Shutdown();
    }
    thread_.join();
  }
  uint16_t Port() const { return port_; }
  std::vector<uint8_t> Captured() {
    std::lock_guard lock(mutex_);
    return captured_;
  }

 private:
  void Run() {
    if (net::WaitReady(listener_.Get(), false, &waker_, Deadline::In(milliseconds(10000))) !=
        net::Wait::kReady) {
      return;
    }
    net::Socket accepted;
    if (!net::Accept(listener_, accepted)) return;
    std::unique_ptr<Link> terminal;
    // The terminal is dialled only after a host has connected, so an unused proxy never reaches
    // it.
    if (ConnectTcp(kLoopback, target_, Deadline::In(milliseconds(5000)), terminal) !=
        IoStatus::kOk) {
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      host_ = MakeTcpLink(std::move(accepted));
      terminal_ = std::move(terminal);
    }
    // One thread pumps each direction. The two pointers are not changed after this point, so the
    // pumps use them without the lock.
    std::thread back([this] { Pump(*terminal_, *host_); });
    Pump(*host_, *terminal_);
    back.join();
  }
  void Pump(Link& from, Link& to) {
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
      size_t got = 0;
      // The read has no deadline; it ends when the peer closes, or when the other pump or the
      // destructor shuts the link down.
      if (from.Read(buffer, got, Deadline::Never()) != IoStatus::kOk) break;
      {
        std::lock_guard lock(mutex_);
        // Bytes are recorded before they are passed on, so whatever the host has received is
        // already in the capture when a test asks for it.
        captured_.insert(captured_.end(), buffer.begin(), buffer.begin() + ptrdiff_t(got));
      }
      if (to.Write({buffer.data(), got}, Deadline::In(milliseconds(5000))) != IoStatus::kOk) break;
    }
    // Shutting both links makes the opposite pump's read fail too, so neither thread outlives the
    // connection for long.
    from.Shutdown();
    to.Shutdown();
  }

  uint16_t target_;
  uint16_t port_ = 0;
  net::Socket listener_;
  net::Waker waker_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::unique_ptr<Link> host_, terminal_;
  std::vector<uint8_t> captured_;
  std::thread thread_;
};

// Whether any 32-byte stretch of `record`, at a few places, shows in `capture`.
bool ShowsIn(const std::vector<uint8_t>& capture, const std::vector<uint8_t>& record) {
  // The record must hold at least 32 bytes or the last offset wraps. For 200000 bytes the offsets
  // are 0, 66666 and 199968; one match is enough, so a packet boundary that splits one stretch
  // does not hide the others.
  for (size_t at : {size_t(0), record.size() / 3, record.size() - 32}) {
    const auto piece = record.begin() + ptrdiff_t(at);
    if (std::search(capture.begin(), capture.end(), piece, piece + 32) != capture.end()) {
      return true;
    }
  }
  return false;
}

TEST(ApiLinkSecurity, KeyedLinkCarriesABlockNoCaptureCanRead) {
  constexpr uint32_t kBytes = 200000;
  const std::vector<uint8_t> record = Pattern(kBytes);
  struct Case {
    uint32_t key;
    bool readable;
  };
  for (const Case c : {Case{0, true}, Case{kLinkKey, false}}) {
    ListenOptions options;
    options.key = c.key;
    auto terminal = StartTcpTerminal(options);
    RecordingProxy proxy(terminal->Port());
    ASSERT_EQ(OpenTcp(40, proxy.Port(), static_cast<int32_t>(c.key)), 1) << c.key;
    uint32_t value = 0;
    ASSERT_TRUE(Exchange(kGiveBlock, kBytes, value));
    std::vector<uint8_t> block(kBytes);
    ASSERT_EQ(tvlink_receive_block(block.data(), kBytes, 5000), 1);
    EXPECT_EQ(block, record);
    CloseMachine(40);
    // The keyless case shows that the capture does hold the traffic.
    EXPECT_EQ(ShowsIn(proxy.Captured(), record), c.readable) << c.key;
  }
}

TEST(ApiLinkSecurity, KeyedHostRefusesATerminalThatCannotProveTheKey) {
  struct Case {
    const char* what;
    uint32_t terminal_key;
    bool impostor;
  };
  const Case cases[] = {
      {"a terminal that says it has no key", 0, false},
      {"an impostor that welcomes any proof", kLinkKey + 1, true},
      {"a terminal with another key", kLinkKey + 1, false},
  };
  for (const Case& c : cases) {
    ListenOptions options;
    options.key = c.terminal_key;
    options.faults.accept_any_proof = c.impostor;
    options.wrong_proof_delay_ms = 0;
    auto terminal = StartTcpTerminal(options);
    EXPECT_EQ(OpenTcp(41, terminal->Port(), kLinkKey), 0) << c.what;
    EXPECT_EQ(tvlink_send_command(kIdentify, 0, 0, 500), 0) << c.what << ": no link is left";
  }
}

TEST(ApiLinkSecurity, ChangedReplayedOrReorderedPacketFailsTheLink) {
  // Packets the terminal sends for kGiveBlock: 0 the reply, 1.. the segments.
  struct Case {
    const char* what;
    int64_t FaultPlan::*fault;
  };
  const Case cases[] = {
      {"changed under a good CRC", &FaultPlan::tamper_packet},
      {"replayed", &FaultPlan::replay_packet},
      {"reordered", &FaultPlan::swap_packet},
      {"damaged", &FaultPlan::corrupt_packet},
  };
  constexpr uint32_t kBytes = 3000000;  // three 1 MiB segments
  for (const Case& c : cases) {
    ListenOptions options;
    options.key = kLinkKey;
    options.faults.*c.fault = 2;
    auto terminal = StartTcpTerminal(options);
    ASSERT_EQ(OpenTcp(42, terminal->Port(), kLinkKey), 1) << c.what;
    uint32_t value = 0;
    ASSERT_TRUE(Exchange(kGiveBlock, kBytes, value)) << c.what;
    std::vector<uint8_t> block(kBytes);
    EXPECT_EQ(tvlink_receive_block(block.data(), kBytes, 2000), 0) << c.what;
    // The link is gone: nothing taken from it any more.
    EXPECT_FALSE(Exchange(kEcho, 7, value, 500)) << c.what;
    CloseMachine(42);
  }
}

TEST(ApiLinkSecurity, TerminalSlowsDownAfterWrongProofs) {
  std::mutex mutex;
  std::vector<std::string> log;
  ListenOptions options;
  options.key = kLinkKey;
  options.wrong_proof_delay_ms = 200;
  options.log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    log.push_back(line);
  };
  auto terminal = StartTcpTerminal(options);
  auto timed_open = [&](int32_t key) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t opened = OpenTcp(43, terminal->Port(), key);
    return std::make_pair(opened, std::chrono::steady_clock::now() - start);
  };
  EXPECT_EQ(timed_open(kLinkKey - 1).first, 0);
  const auto second = timed_open(kLinkKey - 2);  // checked 200 ms after the first
  EXPECT_EQ(second.first, 0);
  EXPECT_GE(second.second, milliseconds(150));
  const auto right = timed_open(kLinkKey);  // the right key waits its turn too
  EXPECT_EQ(right.first, 1);
  EXPECT_GE(right.second, milliseconds(300));
  uint32_t value = 0;
  EXPECT_TRUE(Exchange(kIdentify, 0, value));
  CloseMachine(43);
  const auto after = timed_open(kLinkKey - 3);  // the back-off starts again at 0
  EXPECT_EQ(after.first, 0);
  EXPECT_LT(after.second, milliseconds(300));  // a kept back-off would wait 400 ms or more

  std::lock_guard lock(mutex);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0],
            "wrong key proof from a host (1 in a row); the next proof is checked in 200 ms");
  EXPECT_EQ(log[1],
            "wrong key proof from a host (2 in a row); the next proof is checked in 400 ms");
  for (const auto& line : log) {
    EXPECT_EQ(line.find(std::to_string(kLinkKey)), std::string::npos) << "the key is never logged";
  }
}

}  // namespace
}  // namespace tvlink::testing
