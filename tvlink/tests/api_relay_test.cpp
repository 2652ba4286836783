// Hosts reaching terminals through an in-process relay on loopback.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "relay/relay_server.h"

namespace tvlink::testing {
namespace {

// The id shows up in the terminal's Where() text as bare lower-case hex, "1a2b", so changing it
// here means changing that string too.
constexpr uint32_t kDevice = 0x1A2B;

// Each test gets its own relay on a port the system picks, read back through Port(). The terminals
// are locals of the test body, so they are normally gone before the fixture releases relay_.
class ApiRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    relay_ = StartRelay("127.0.0.1", 0);
    ASSERT_TRUE(relay_);
  }
  // Gives null when the relay turns the registration down, which the duplicate-id test relies on.
  std::unique_ptr<TerminalListener> Register(uint32_t device, const ListenOptions& options = {}) {
    return ListenRelay("127.0.0.1", relay_->Port(), device, options, TestHandler());
  }
  // Presetting status to -1 keeps a result left by an earlier open from passing a later check.
  int32_t Open(uint32_t device, int32_t key, int32_t& status) {
    status = -1;
    return tvlink_open_p2p(kLoopback, relay_->Port(), key, device, &status);
  }
  std::unique_ptr<RelayServer> relay_;
};

TEST_F(ApiRelay, BridgesAHostToARegisteredTerminal) {
  auto terminal = Register(kDevice);
  ASSERT_TRUE(terminal);
  EXPECT_EQ(terminal->Where(),
            "relay 127.0.0.1:" + std::to_string(relay_->Port()) + " device 1a2b");
  int32_t status;
  const int32_t link = Open(kDevice, 0, status);
  EXPECT_EQ(status, TVLINK_P2P_OK);
  // Links through a relay are numbered from a base upwards, and the number returned is also the
  // machine number to select.
  ASSERT_GE(link, TVLINK_RELAY_LINK_BASE);
  tvlink_select_machine(link);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kIdentify, 0, value));
  EXPECT_EQ(value, kIdentification);
  // The reply comes first and the block follows it, so the exchange must succeed before the block
  // is received.
  ASSERT_TRUE(Exchange(kGiveBlock, 300000, value));
  std::vector<uint8_t> block(300000);
  ASSERT_EQ(tvlink_receive_block(block.data(), 300000, 5000), 1);
  EXPECT_TRUE(block == Pattern(300000));
  CloseMachine(link);
}

TEST_F(ApiRelay, TwoHostsReachOneTerminalAtOnceOnDistinctLinks) {
  auto terminal = Register(kDevice);
  int32_t status;
  const int32_t a = Open(kDevice, 0, status);
  const int32_t b = Open(kDevice, 0, status);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  uint32_t value = 0;
  // Both links are open by now. The different echo values, 1 and 2, would show a reply that
  // reached the wrong host.
  tvlink_select_machine(a);
  EXPECT_TRUE(Exchange(kEcho, 1, value) && value == 1);
  tvlink_select_machine(b);
  EXPECT_TRUE(Exchange(kEcho, 2, value) && value == 2);
  CloseMachine(a);
  CloseMachine(b);
}

TEST_F(ApiRelay, OutValueSaysWhyAnOpenFailed) {
  ListenOptions keyed;
  keyed.key = 99;
  auto terminal = Register(kDevice, keyed);
  int32_t status;
  // The key 99 is right for the registered terminal, so only the unknown id can be the reason for
  // this failure.
  EXPECT_EQ(Open(0xBEEF, 99, status), 0);
  EXPECT_EQ(status, TVLINK_P2P_NOT_REGISTERED);
  EXPECT_EQ(Open(kDevice, 98, status), 0);
  EXPECT_EQ(status, TVLINK_P2P_KEY_REFUSED);
  const int32_t link = Open(kDevice, 99, status);
  EXPECT_NE(link, 0);
  EXPECT_EQ(status, TVLINK_P2P_OK);
  CloseMachine(link);
  // The terminal wants key 99 and gets 0, so the open is refused, and there is nowhere to write
  // the reason.
  EXPECT_EQ(tvlink_open_p2p(kLoopback, relay_->Port(), 0, kDevice, nullptr), 0)
      << "a null out pointer is allowed";

  // The port has to be read while relay_ still exists, as the last open needs it after the reset.
  const uint16_t port = relay_->Port();
  terminal.reset();
  relay_.reset();
  EXPECT_EQ(tvlink_open_p2p(kLoopback, port, 99, kDevice, &status), 0);
  EXPECT_EQ(status, TVLINK_P2P_RELAY_UNREACHABLE);
}

TEST_F(ApiRelay, DeviceIdIsRegisteredOnce) {
  auto first = Register(kDevice);
  ASSERT_TRUE(first);
  EXPECT_FALSE(Register(kDevice));
  first.reset();  // leaving frees the id
  // The relay notices the control connection end; registration then works.
  std::unique_ptr<TerminalListener> again;
  // Up to 100 tries, ending at the first that registers. An early try may still meet the old
  // registration.
  for (int i = 0; i < 100 && !again; ++i) again = Register(kDevice);
  EXPECT_TRUE(again);
}

TEST_F(ApiRelay, PrepareChecksTheRegistration) {
  auto terminal = Register(kDevice);
  // Both start at -1, so the checks below show that the call wrote them. A round trip of 0 is
  // accepted, since loopback can be that quick.
  int32_t status = -1, round_trip = -1;
  uint32_t devices = 0;
  EXPECT_EQ(
      tvlink_prepare_p2p(kLoopback, relay_->Port(), kDevice, 0, reinterpret_cast<intptr_t>(&status),
                         reinterpret_cast<intptr_t>(&devices),
                         reinterpret_cast<intptr_t>(&round_trip), 0, 0, 0),
      1);
  EXPECT_EQ(status, TVLINK_P2P_OK);
  EXPECT_EQ(devices, 1u);
  EXPECT_GE(round_trip, 0);
  EXPECT_EQ(tvlink_prepare_p2p(kLoopback, relay_->Port(), 0x777, 2000,
                               reinterpret_cast<intptr_t>(&status), 0, 0, 0, 0, 0),
            0);
  EXPECT_EQ(status, TVLINK_P2P_NOT_REGISTERED);
  EXPECT_EQ(tvlink_prepare_p2p(kLoopback, relay_->Port(), kDevice, 0, 0, 0, 0, 0, 0, 0), 1)
      << "every pointer may be null";
}

}  // namespace
}  // namespace tvlink::testing
