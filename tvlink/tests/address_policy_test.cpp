// The allow-list of addresses a link may connect to (TVLINK_ALLOWED_NETWORKS),
// and that a refused address is refused before anything is sent, by the
// links and by the exports that open them. Only
// loopback addresses are ever connected to here: an address outside the list
// is played by another loopback address, so that a refusal that failed could
// not reach past this machine.
#include <gtest/gtest.h>
#include <tvlink.h>
#include <tvlink/address_policy.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api_fixture.h"
#include "link/net.h"

namespace tvlink::net {
namespace {

using std::chrono::milliseconds;
using testing::TestHandler;

// Sets TVLINK_ALLOWED_NETWORKS for one scope; the previous value returns.
class AllowedNetworks {
 public:
  explicit AllowedNetworks(const char* value) {
    if (const char* old = std::getenv(kName)) saved_ = old;
    Set(value);
  }
  ~AllowedNetworks() { Set(saved_ ? saved_->c_str() : nullptr); }

 private:
  static constexpr const char* kName = "TVLINK_ALLOWED_NETWORKS";
  static void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(kName, value ? value : "");
#else
    if (value) {
      setenv(kName, value, 1);
    } else {
      unsetenv(kName);
    }
#endif
  }
  std::optional<std::string> saved_;
};

TEST(AddressPolicy, ParsesNetworksAndRefusesWhatItCannotRead) {
  struct Case {
    const char* value;
    std::vector<std::pair<uint32_t, uint32_t>> networks;  // address, mask
  };
  const Case cases[] = {
      {"loopback", {{0x7F000000, 0xFF000000}}},
      {"1", {{0x7F000000, 0xFF000000}}},
      {"10.1.2.3", {{0x0A010203, 0xFFFFFFFF}}},
      {"192.168.7.9/24, loopback", {{0xC0A80700, 0xFFFFFF00}, {0x7F000000, 0xFF000000}}},
      {"0.0.0.0/0", {{0, 0}}},
      // Anything unreadable allows nothing at all.
      {"loopback,10.0.0.256", {}},
      {"10.0.0", {}},
      {"10.0.0.1/33", {}},
      {"10.0.0.1.5", {}},
      {"localhost", {}},
      {"10.0.0.1/", {}},
      {",", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const Network& n : ParseAllowedNetworks(c.value)) got.emplace_back(n.address, n.mask);
    EXPECT_EQ(got, c.networks) << c.value;
  }
}

TEST(AddressPolicy, AllowsOnlyTheListedNetworksWhenSet) {
  {
    const AllowedNetworks unset(nullptr);
    EXPECT_TRUE(AddressAllowed(0x01020304)) << "no setting: every address";
  }
  const AllowedNetworks loopback("loopback");
  for (const uint32_t inside : {0x7F000001u, 0x7F000000u, 0x7FFFFFFFu}) {
    EXPECT_TRUE(AddressAllowed(inside)) << std::hex << inside;
  }
  // The address "1.2.3.4.5" parses to, and the neighbours of loopback.
  for (const uint32_t outside : {0x01020304u, 0x80000001u, 0x7E000001u, 0u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(AddressAllowed(outside)) << std::hex << outside;
  }
  const AllowedNetworks garbled("127.0.0.1/40");
  EXPECT_FALSE(AddressAllowed(0x7F000001)) << "an unreadable list allows nothing";
}

// With 127.0.0.2 the only address allowed, a connect to a listener on
// 127.0.0.3 fails at once and the listener sees no connection: the link
// refused the address before connecting.
TEST(AddressPolicy, RefusedAddressIsNeverConnectedTo) {
  EnsureStarted();
  constexpr uint32_t kOutside = 0x7F000003;
  uint16_t port = 0;
  Socket listener;
  ASSERT_TRUE(Listen(kOutside, port, listener));
  Socket socket;
  {
    const AllowedNetworks only("127.0.0.2");
    EXPECT_EQ(Connect(kOutside, port, Deadline::In(milliseconds(2000)), socket), IoStatus::kError);
    EXPECT_FALSE(socket.Valid());
    EXPECT_EQ(WaitReady(listener.Get(), false, nullptr, Deadline::In(milliseconds(200))),
              Wait::kTimeout)
        << "a connection reached the listener";
  }
  // Allowed, the same connect arrives.
  const AllowedNetworks loopback("loopback");
  ASSERT_EQ(Connect(kOutside, port, Deadline::In(milliseconds(2000)), socket), IoStatus::kOk);
  EXPECT_EQ(WaitReady(listener.Get(), false, nullptr, Deadline::In(milliseconds(2000))),
            Wait::kReady);
}

// The exports that connect (a terminal, a relay for a link, a relay's
// registrations) refuse the address the same way, and say so as a failure.
TEST(AddressPolicy, ExportsRefuseAnAddressOutsideTheList) {
  EnsureStarted();
  constexpr uint32_t kOutside = 0x7F000003;
  uint16_t port = 0;
  Socket listener;
  ASSERT_TRUE(Listen(kOutside, port, listener));
  {
    const AllowedNetworks only("127.0.0.2");
    tvlink_select_machine(61);
    EXPECT_EQ(tvlink_open_tcp(kOutside, port, 0, 1, 0), 0);
    int32_t status = -1;
    EXPECT_EQ(tvlink_open_p2p(kOutside, port, 0, 0x1234, &status), 0);
    EXPECT_EQ(status, TVLINK_P2P_RELAY_UNREACHABLE);
    status = -1;
    EXPECT_EQ(tvlink_prepare_p2p(kOutside, port, 0x1234, 0, reinterpret_cast<intptr_t>(&status), 0,
                                 0, 0, 0, 0),
              0);
    EXPECT_EQ(status, TVLINK_P2P_RELAY_UNREACHABLE);
    tvlink_close();
    // The terminal side: a registration on a relay there.
    EXPECT_EQ(ListenRelay("127.0.0.3", port, 0x1234, {}, TestHandler()), nullptr);
  }
  EXPECT_EQ(WaitReady(listener.Get(), false, nullptr, Deadline::In(milliseconds(200))),
            Wait::kTimeout)
      << "a connection reached the listener";
}

}  // namespace
}  // namespace tvlink::net
