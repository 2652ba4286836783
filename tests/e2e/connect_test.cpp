// Connecting through the library's exports over each kind of link, and what
// identification makes of each family's answer.
#include <gtest/gtest.h>

#include "e2e/fixture.h"

namespace e2e {
namespace {

// One row pairs what the simulator is started with and what the library's exports must report
// after connecting. The family columns differ only for family 1, which must come out as 0; the
// version columns agree in every row.
struct FamilyCase {
  int family;
  uint32_t version;
  int expected_family;
  uint32_t expected_version;
};

// What the host must conclude from each terminal. Families 0 and 1 answer a
// code no family claims: the host leaves them at type 0.
const FamilyCase kFamilies[] = {
    {0, 0, 0, 0}, {1, 0, 0, 0},       {2, 0xBEEF, 2, 0xBEEF}, {3, 0x312, 3, 0x312},
    {4, 1, 4, 1}, {5, 0, 5, 0},       {6, 0, 6, 0},           {7, 0x12, 7, 0x12},
    {8, 2, 8, 2}, {9, 0x44, 9, 0x44}, {10, 1, 10, 1},         {11, 0xFFFF, 11, 0xFFFF},
};

TEST(ConnectTcp, IdentifiesEveryFamily) {
  for (const FamilyCase& row : kFamilies) {
    SCOPED_TRACE(::testing::Message() << "family " << row.family);
    const auto terminal = StartTerminal(Family(row.family, row.version));
    // Machine number 1 serves every row. That works only because _Disconnect frees it at the end
    // of each round: a connect on a live number is refused.
    EXPECT_NE(ConnectTcp(1, *terminal), 0);
    EXPECT_EQ(LastError(1), 0);
    EXPECT_EQ(MachineFamily(1), row.expected_family);
    EXPECT_EQ(_GetInternalFwVer(1), static_cast<int32_t>(row.expected_version));
    _Disconnect(1);
    EXPECT_FALSE(Known(1));
  }
}

TEST(ConnectTcp, AWrongKeyIsRefusedAndLeavesNoContext) {
  const auto terminal = StartTerminal(Family(3, 0x312).With({"--key", "24680"}));
  EXPECT_EQ(ConnectTcp(1, *terminal, 13579), 0);
  EXPECT_FALSE(Known(1));
  // Key 0 is also ConnectTcp's default argument, so this is a host that was given no key.
  EXPECT_EQ(ConnectTcp(1, *terminal, 0), 0);
  EXPECT_FALSE(Known(1));
  // The same terminal still accepts its own key, so the refusals came from the keys and left
  // neither the terminal nor machine number 1 unusable.
  EXPECT_NE(ConnectTcp(1, *terminal, 24680), 0);
  EXPECT_EQ(LastError(1), 0);
  _Disconnect(1);
}

TEST(ConnectTcp, AKeyedHostRefusesATerminalThatCannotProveTheKey) {
  // One says it has no key; the other welcomes any proof and cannot prove ours.
  const std::vector<std::vector<std::string>> impostors = {{"--key", "0"},
                                                           {"--key", "555", "--impostor"}};
  for (const auto& flags : impostors) {
    SCOPED_TRACE(flags.back());
    const auto terminal = StartTerminal(Family(3, 0x312).With(flags));
    EXPECT_EQ(ConnectTcp(1, *terminal, 24680), 0);
    EXPECT_FALSE(Known(1));
  }
}

TEST(ConnectTcp, NothingListeningFailsWithoutAContext) {
  const auto terminal = StartTerminal(Family(3));
  // Stopping ends the process but keeps the host and port of the ready line, so ConnectTcp can
  // still aim at the address the terminal had.
  terminal->Stop();
  EXPECT_EQ(ConnectTcp(1, *terminal), 0);
  EXPECT_FALSE(Known(1));
}

TEST(ConnectTcp, ASecondConnectOnALiveNumberIsRefused) {
  const auto first = StartTerminal(Family(3, 1));
  const auto second = StartTerminal(Family(8, 2));
  ASSERT_NE(ConnectTcp(1, *first), 0);
  EXPECT_EQ(ConnectTcp(1, *second), 0);
  EXPECT_TRUE(Known(1));
  EXPECT_EQ(_GetInternalFwVer(1), 1);  // still the first terminal's
  _Disconnect(1);
}

TEST(ConnectSerial, ReachesTheTerminalsPseudoTerminal) {
  const SerialPort port(4);
  for (const FamilyCase& row : {kFamilies[3], kFamilies[7]}) {
    SCOPED_TRACE(::testing::Message() << "family " << row.family);
    // Both rounds link to the same port path. The terminal is destroyed at the end of its round,
    // after _Disconnect, so its link is gone before the next terminal makes one.
    const auto terminal = StartTerminal(Family(row.family, row.version).With(port.PtyFlags()));
    EXPECT_EQ(_ConnectSerial(1, port.Number(), 0), 1);
    EXPECT_EQ(MachineFamily(1), row.expected_family);
    EXPECT_EQ(_GetInternalFwVer(1), static_cast<int32_t>(row.expected_version));
    EXPECT_EQ(LastError(1), 0);
    _Disconnect(1);
  }
}

TEST(ConnectSerial, APortThatLeadsNowhereFailsWithoutAContext) {
  const SerialPort port(5);
  EXPECT_EQ(_ConnectSerial(1, port.Number(), 0), 0);
  EXPECT_FALSE(Known(1));
}

// Gives each test its own relay. Terminals are locals of the test body, so they end before
// TearDown runs. relay_ can be null by then, because it could not listen or because the test
// released it.
class ConnectP2p : public ::testing::Test {
 protected:
  void SetUp() override {
    relay_ = StartRelay();
    ASSERT_TRUE(relay_);
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
  }

  std::unique_ptr<Terminal> Register(int family, uint32_t version, const std::string& device,
                                     uint32_t key = 0) {
    return StartTerminal(Family(family, version)
                             .With(OnRelay(relay_->Port(), device))
                             .With({"--key", std::to_string(key)}));
  }

  // Returns the machine number the library chose, or 0 on failure. The port is read from relay_,
  // so this must not be called once a test has released the relay.
  int32_t Connect(const std::string& device, int32_t key, int32_t* info) {
    Bstr id(device);
    Bstr address("127.0.0.1");
    return _ConnectP2p(id.get(), address.get(), relay_->Port(), key, info);
  }

  std::unique_ptr<tvlink::RelayServer> relay_;
};

TEST_F(ConnectP2p, ReachesARegisteredTerminalUnderANewMachineNumber) {
  const auto first = Register(4, 0x21, "1a2b");
  const auto second = Register(10, 3, "c0ffee", 99);
  int32_t info = -1;
  int32_t machine = 0;
  // Registered as 1a2b and asked for as 1A2B: the case of the hex digits must not matter.
  machine = Connect("1A2B", 0, &info);
  ASSERT_NE(machine, 0);
  EXPECT_EQ(info, TVLINK_P2P_OK);
  EXPECT_EQ(MachineFamily(machine), 4);
  EXPECT_EQ(_GetInternalFwVer(machine), 0x21);
  EXPECT_EQ(LastError(machine), 0);

  int32_t other = 0;
  other = Connect("C0FFEE", 99, nullptr);
  ASSERT_NE(other, 0);
  EXPECT_NE(other, machine);
  EXPECT_EQ(MachineFamily(other), 10);
  EXPECT_EQ(_GetInternalFwVer(other), 3);
  _Disconnect(machine);
  _Disconnect(other);
  EXPECT_FALSE(Known(machine));
}

TEST_F(ConnectP2p, SaysWhyAnOpenFailed) {
  const auto terminal = Register(3, 0x312, "77", 555);
  int32_t info = -1;
  EXPECT_EQ(Connect("78", 555, &info), 0);
  EXPECT_EQ(info, TVLINK_P2P_NOT_REGISTERED);
  // Set back before each open, so that the previous reason cannot pass for this one's.
  info = -1;
  EXPECT_EQ(Connect("77", 554, &info), 0);
  EXPECT_EQ(info, TVLINK_P2P_KEY_REFUSED);
  // Copied while the relay still exists. Connect() would read the port through the released
  // relay_, so the last open calls the export directly.
  const uint16_t port = relay_->Port();
  relay_->Stop();
  relay_.reset();
  Bstr id("77");
  Bstr address("127.0.0.1");
  info = -1;
  EXPECT_EQ(_ConnectP2p(id.get(), address.get(), port, 555, &info), 0);
  EXPECT_EQ(info, TVLINK_P2P_RELAY_UNREACHABLE);
}

}  // namespace
}  // namespace e2e
