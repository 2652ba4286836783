// A relay with a registration secret: terminals prove it to register, an
// impostor cannot take a live device id, and the terminal itself replaces
// its own stale registration at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "api_fixture.h"
#include "relay/relay_server.h"

namespace tvlink::testing {
namespace {

constexpr uint32_t kSecretDevice = 0x5EC1;
constexpr char kSecret[] = "relay secret 3141";

class ApiRelaySecret : public ::testing::Test {
 protected:
  void SetUp() override {
    RelayOptions options;
    options.secret = kSecret;
    options.log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      log_.push_back(line);
    };
    relay_ = StartRelay("127.0.0.1", 0, options);
    ASSERT_TRUE(relay_);
  }
  std::unique_ptr<TerminalListener> Register(const std::string& secret, uint32_t key) {
    ListenOptions options;
    options.relay_secret = secret;
    options.key = key;
    options.log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      terminal_log_.push_back(line);
    };
    return ListenRelay("127.0.0.1", relay_->Port(), kSecretDevice, options, TestHandler());
  }
  // Whether the host reaches the terminal that holds `key` under kSecretDevice.
  bool Reaches(uint32_t key) {
    int32_t status = -1;
    const int32_t link = tvlink_open_p2p(kLoopback, relay_->Port(), static_cast<int32_t>(key),
                                         kSecretDevice, &status);
    if (link == 0) return false;
    tvlink_select_machine(link);
    uint32_t value = 0;
    const bool ok = Exchange(kIdentify, 0, value) && value == kIdentification;
    tvlink_close();
    return ok;
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  std::unique_ptr<RelayServer> relay_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<std::string> terminal_log_;
};

TEST_F(ApiRelaySecret, RegistrationNeedsTheSecret) {
  EXPECT_FALSE(Register("", 0)) << "no secret";
  EXPECT_FALSE(Register("relay secret 3142", 0)) << "a wrong secret";
  int32_t status = -1;
  EXPECT_EQ(tvlink_open_p2p(kLoopback, relay_->Port(), 0, kSecretDevice, &status), 0);
  EXPECT_EQ(status, TVLINK_P2P_NOT_REGISTERED);
  auto terminal = Register(kSecret, 0);
  ASSERT_TRUE(terminal);
  EXPECT_TRUE(Reaches(0));
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "registration of device 5ec1 refused: the secret was not proven");
  for (const auto& line : log) EXPECT_EQ(line.find("3141"), std::string::npos);
}

TEST_F(ApiRelaySecret, ImpostorCannotTakeALiveIdButTheTerminalReplacesItsOwn) {
  auto real = Register(kSecret, 11);
  ASSERT_TRUE(real);
  EXPECT_FALSE(Register("guess", 22)) << "an impostor under the live id";
  EXPECT_TRUE(Reaches(11)) << "the real terminal keeps its id";
  // The terminal registering again (say its control connection failed and
  // the relay has not noticed yet) takes over at once.
  auto again = Register(kSecret, 33);
  ASSERT_TRUE(again);
  EXPECT_TRUE(Reaches(33));
  EXPECT_FALSE(Reaches(11));
  // The one replaced stays away rather than taking the id back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Reaches(33));
  std::lock_guard lock(mutex_);
  EXPECT_NE(std::find(terminal_log_.begin(), terminal_log_.end(),
                      "another terminal registered under this device id; this one stops "
                      "registering"),
            terminal_log_.end());
}

TEST(ApiRelayOpen, OpenRelayWarnsInItsLog) {
  std::vector<std::string> log;
  RelayOptions options;
  options.log = [&](const std::string& line) { log.push_back(line); };
  auto relay = StartRelay("127.0.0.1", 0, options);
  ASSERT_TRUE(relay);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("warning: no registration secret set", 0), 0u) << log[0];
  // A terminal with a secret registers on an open relay as well.
  ListenOptions terminal_options;
  terminal_options.relay_secret = kSecret;
  EXPECT_TRUE(
      ListenRelay("127.0.0.1", relay->Port(), kSecretDevice, terminal_options, TestHandler()));
}

}  // namespace
}  // namespace tvlink::testing
