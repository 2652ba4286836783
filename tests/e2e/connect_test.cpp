// Connecting through the library's exports over each kind of link, and what
// identification makes of each family's answer.
#include <gtest/gtest.h>

#include "fixture.h"
#include "tolvasim/sim_process.h"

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
