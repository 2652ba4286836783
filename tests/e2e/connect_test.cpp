// Connecting through the library's exports over each kind of link, and what
// identification makes of each family's answer.
#include <gtest/gtest.h>

#include "fixture.h"
#include "relay_server.h"
#include "tolvasim/sim_process.h"
#include "tvlink.h"

namespace e2e {
namespace {

struct FamilyCase {
  int family;
  uint32_t version;
  Identified expected;
};

// What the host must conclude from each terminal. Families 0 and 1 answer a
// code no family claims: the host leaves them at type 0.
const FamilyCase kFamilies[] = {
    {0, 0, {0, 0}}, {1, 0, {0, 0}},       {2, 0xBEEF, {2, 0xBEEF}}, {3, 0x312, {3, 0x312}},
    {4, 1, {4, 1}}, {5, 0, {5, 0}},       {6, 0, {6, 0}},           {7, 0x12, {7, 0x12}},
    {8, 2, {8, 2}}, {9, 0x44, {9, 0x44}}, {10, 1, {10, 1}},         {11, 0xFFFF, {11, 0xFFFF}},
};

TEST(ConnectTcp, IdentifiesEveryFamily) {
  for (const FamilyCase& row : kFamilies) {
    SCOPED_TRACE(::testing::Message() << "family " << row.family);
    const auto terminal = Start(TcpTerminal(row.family, row.version));
    const auto identified = Identify([&] { EXPECT_NE(ConnectTcp(1, *terminal), 0); });
    EXPECT_EQ(LastError(1), 0);
    EXPECT_EQ(identified, row.expected);
    _Disconnect(1);
    EXPECT_FALSE(Known(1));
  }
}

TEST(ConnectTcp, AWrongKeyIsRefusedAndLeavesNoContext) {
  auto options = TcpTerminal(3, 0x312);
  options.state.link.key = 24680;
  const auto terminal = Start(options);
  EXPECT_EQ(ConnectTcp(1, *terminal, 13579), 0);
  EXPECT_FALSE(Known(1));
  EXPECT_EQ(ConnectTcp(1, *terminal, 0), 0);
  EXPECT_FALSE(Known(1));
  EXPECT_NE(ConnectTcp(1, *terminal, 24680), 0);
  EXPECT_EQ(LastError(1), 0);
  _Disconnect(1);
}

TEST(ConnectTcp, NothingListeningFailsWithoutAContext) {
  uint16_t closed_port = 0;
  {
    const auto terminal = Start(TcpTerminal(3));
    closed_port = terminal->Port();
  }
  Bstr address("127.0.0.1");
  EXPECT_EQ(_ConnectTcpip(1, address.get(), closed_port, 0), 0);
  EXPECT_FALSE(Known(1));
}

TEST(ConnectTcp, ASecondConnectOnALiveNumberIsRefused) {
  const auto first = Start(TcpTerminal(3, 1));
  const auto second = Start(TcpTerminal(8, 2));
  ASSERT_NE(ConnectTcp(1, *first), 0);
  EXPECT_EQ(ConnectTcp(1, *second), 0);
  EXPECT_TRUE(Known(1));
  _Disconnect(1);
}

TEST(ConnectSerial, ReachesTheTerminalsPseudoTerminal) {
  SerialPorts ports;
  for (const FamilyCase& row : {kFamilies[3], kFamilies[7]}) {
    SCOPED_TRACE(::testing::Message() << "family " << row.family);
    const auto terminal = Start(PtyTerminal(row.family, row.version));
    ports.Map(4, terminal->Where());
    const auto identified = Identify([] { EXPECT_EQ(_ConnectSerial(1, 4, 0), 1); });
    EXPECT_EQ(identified, row.expected);
    EXPECT_EQ(LastError(1), 0);
    _Disconnect(1);
  }
}

TEST(ConnectSerial, APortThatLeadsNowhereFailsWithoutAContext) {
  SerialPorts ports;
  ports.Map(5, "/nonexistent/tty");
  EXPECT_EQ(_ConnectSerial(1, 5, 0), 0);
  EXPECT_FALSE(Known(1));
}

class ConnectP2p : public ::testing::Test {
 protected:
  void SetUp() override {
    relay_ = tvlink::StartRelay("127.0.0.1", 0);
    ASSERT_TRUE(relay_);
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
  }

  std::unique_ptr<tolvasim::Terminal> Register(int family, uint32_t version, uint32_t device_id,
                                               uint32_t key = 0) {
    auto options = TcpTerminal(family, version);
    options.link.kind = tolvasim::LinkSpec::Kind::kRelay;
    options.link.port = relay_->Port();
    options.state.link.device_id = device_id;
    options.state.link.key = key;
    return Start(options);
  }

  int32_t Connect(const std::string& device, int32_t key, int32_t* info) {
    Bstr id(device);
    Bstr address("127.0.0.1");
    return _ConnectP2p(id.get(), address.get(), relay_->Port(), key, info);
  }

  std::unique_ptr<tvlink::RelayServer> relay_;
};

TEST_F(ConnectP2p, ReachesARegisteredTerminalUnderANewMachineNumber) {
  const auto first = Register(4, 0x21, 0x1A2B);
  const auto second = Register(10, 3, 0xC0FFEE, 99);
  int32_t info = -1;
  int32_t machine = 0;
  auto identified = Identify([&] { machine = Connect("1a2b", 0, &info); });
  ASSERT_NE(machine, 0);
  EXPECT_EQ(info, TVLINK_P2P_OK);
  EXPECT_EQ(identified, (Identified{4, 0x21}));
  EXPECT_EQ(LastError(machine), 0);

  int32_t other = 0;
  identified = Identify([&] { other = Connect("C0FFEE", 99, nullptr); });
  ASSERT_NE(other, 0);
  EXPECT_NE(other, machine);
  EXPECT_EQ(identified, (Identified{10, 3}));
  _Disconnect(machine);
  _Disconnect(other);
  EXPECT_FALSE(Known(machine));
}

TEST_F(ConnectP2p, SaysWhyAnOpenFailed) {
  const auto terminal = Register(3, 0x312, 0x77, 555);
  int32_t info = -1;
  EXPECT_EQ(Connect("78", 555, &info), 0);
  EXPECT_EQ(info, TVLINK_P2P_NOT_REGISTERED);
  info = -1;
  EXPECT_EQ(Connect("77", 554, &info), 0);
  EXPECT_EQ(info, TVLINK_P2P_KEY_REFUSED);
  const uint16_t port = relay_->Port();
  relay_->Stop();
  relay_.reset();
  Bstr id("77");
  Bstr address("127.0.0.1");
  info = -1;
  EXPECT_EQ(_ConnectP2p(id.get(), address.get(), port, 555, &info), 0);
  EXPECT_EQ(info, TVLINK_P2P_RELAY_UNREACHABLE);
}

TEST(SimulatorProgram, ServesTheLibraryFromAChildProcess) {
  const auto process = tolvasim::SimProcess::Launch(
      TOLVA_SIM_PROGRAM,
      {"--tcp", "127.0.0.1:0", "--type", "10", "--version", "0x21", "--key", "77"});
  ASSERT_EQ(process->First().kind, "tcp");
  Bstr address(process->First().host);
  const auto identified =
      Identify([&] { EXPECT_NE(_ConnectTcpip(1, address.get(), process->First().port, 77), 0); });
  EXPECT_EQ(identified, (Identified{10, 0x21}));
  _Disconnect(1);
  EXPECT_EQ(process->Stop(), 0);
}

}  // namespace
}  // namespace e2e
