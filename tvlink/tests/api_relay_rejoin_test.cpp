// A terminal registered on a relay registers again when the relay goes away
// and comes back on the same port, and stops promptly while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "api_fixture.h"
#include "link/net.h"
#include "relay/relay_server.h"

namespace tvlink::testing {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRejoinDevice = 0x5EED;
constexpr int32_t kRejoinKey = 4242;
// Far above the longest back-off step (2 s) and the restart itself.
constexpr auto kRejoinLimit = 10s;
// A stop that waited out a back-off step or a relay's time-out would take
// seconds.
constexpr auto kStopLimit = 1s;

// Opens a link through the relay at `port`, polling until it works or the
// limit passes; 0 then.
int32_t OpenWhenRegistered(uint16_t port, int32_t key, int32_t& status) {
  const auto until = std::chrono::steady_clock::now() + kRejoinLimit;
  for (;;) {
    status = -1;
    const int32_t link = tvlink_open_p2p(kLoopback, port, key, kRejoinDevice, &status);
    if (link != 0 || status != TVLINK_P2P_NOT_REGISTERED ||
        std::chrono::steady_clock::now() >= until) {
      return link;
    }
    std::this_thread::sleep_for(10ms);  // the poll's pace, not a wait for readiness
  }
}

// The port was just released by the old relay; a bind may need a moment.
std::unique_ptr<RelayServer> RestartRelay(uint16_t port) {
  const auto until = std::chrono::steady_clock::now() + kRejoinLimit;
  for (;;) {
    auto relay = StartRelay("127.0.0.1", port);
    if (relay || std::chrono::steady_clock::now() >= until) return relay;
    std::this_thread::sleep_for(10ms);
  }
}

std::unique_ptr<TerminalListener> RegisterKeyed(uint16_t port) {
  ListenOptions options;
  options.key = kRejoinKey;
  return ListenRelay("127.0.0.1", port, kRejoinDevice, options, TestHandler());
}

TEST(ApiRelayRejoin, TerminalIsReachableAgainAfterTheRelayRestarts) {
  auto relay = StartRelay("127.0.0.1", 0);
  ASSERT_TRUE(relay);
  const uint16_t port = relay->Port();
  auto terminal = RegisterKeyed(port);
  ASSERT_TRUE(terminal);

  // Twice: the back-off starts short again after a registration that worked.
  for (int restart = 0; restart < 2; ++restart) {
    SCOPED_TRACE(restart);
    relay.reset();
    relay = RestartRelay(port);
    ASSERT_TRUE(relay);

    int32_t status = -1;
    const int32_t link = OpenWhenRegistered(port, kRejoinKey, status);
    ASSERT_NE(link, 0) << "status " << status;
    EXPECT_EQ(status, TVLINK_P2P_OK);
    tvlink_select_machine(link);
    uint32_t value = 0;
    EXPECT_TRUE(Exchange(kIdentify, 0, value));
    EXPECT_EQ(value, kIdentification);
    CloseMachine(link);

    EXPECT_EQ(tvlink_open_p2p(kLoopback, port, kRejoinKey + 1, kRejoinDevice, &status), 0);
    EXPECT_EQ(status, TVLINK_P2P_KEY_REFUSED) << "hosts still pass the key check";
    uint32_t devices = 0;
    EXPECT_EQ(tvlink_prepare_p2p(kLoopback, port, kRejoinDevice, 0, 0,
                                 reinterpret_cast<intptr_t>(&devices), 0, 0, 0, 0),
              1);
    EXPECT_EQ(devices, 1u) << "one registration, not one per attempt";
  }
}

TEST(ApiRelayRejoin, HostSessionOpenAcrossTheRestartEndsAndANewOneWorks) {
  auto relay = StartRelay("127.0.0.1", 0);
  ASSERT_TRUE(relay);
  const uint16_t port = relay->Port();
  auto terminal = RegisterKeyed(port);
  ASSERT_TRUE(terminal);
  int32_t status = -1;
  const int32_t old_link = tvlink_open_p2p(kLoopback, port, kRejoinKey, kRejoinDevice, &status);
  ASSERT_NE(old_link, 0);

  relay.reset();  // ends the bridge too
  tvlink_select_machine(old_link);
  uint32_t value = 0;
  EXPECT_FALSE(Exchange(kEcho, 1, value, 2000));
  CloseMachine(old_link);

  relay = RestartRelay(port);
  ASSERT_TRUE(relay);
  const int32_t link = OpenWhenRegistered(port, kRejoinKey, status);
  ASSERT_NE(link, 0) << "status " << status;
  tvlink_select_machine(link);
  EXPECT_TRUE(Exchange(kEcho, 7, value) && value == 7);
  CloseMachine(link);
}

TEST(ApiRelayRejoin, DestroyingTheListenerWhileTheRelayIsGoneReturnsPromptly) {
  auto relay = StartRelay("127.0.0.1", 0);
  ASSERT_TRUE(relay);
  auto terminal = RegisterKeyed(relay->Port());
  ASSERT_TRUE(terminal);
  relay.reset();
  // Whether it is connecting or between attempts, Stop ends the wait.
  const auto start = std::chrono::steady_clock::now();
  terminal.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kStopLimit);
}

TEST(ApiRelayRejoin, DestroyingTheListenerWhileARelayStaysSilentReturnsPromptly) {
  auto relay = StartRelay("127.0.0.1", 0);
  ASSERT_TRUE(relay);
  uint16_t port = relay->Port();
  auto terminal = RegisterKeyed(port);
  ASSERT_TRUE(terminal);
  relay.reset();

  // Something that takes the connection and never answers the registration.
  net::Socket silent;
  const auto until = std::chrono::steady_clock::now() + kRejoinLimit;
  while (!net::Listen(kLoopback, port, silent) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(silent.Valid());
  ASSERT_EQ(net::WaitReady(silent.Get(), false, nullptr, Deadline::In(kRejoinLimit)),
            net::Wait::kReady);
  net::Socket accepted;
  ASSERT_TRUE(net::Accept(silent, accepted));

  // The terminal now waits for the registration's answer (up to 5 s).
  const auto start = std::chrono::steady_clock::now();
  terminal.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kStopLimit);
}

}  // namespace
}  // namespace tvlink::testing
