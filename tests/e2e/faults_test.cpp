// Terminals that misbehave: silent, late, closing, damaging a packet. The
// library must fail within its time-outs, never hang, never take one
// exchange's answer for another's.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

TEST(Faults, ASilentTerminalFailsIdentificationWithinTheTimeOut) {
  const auto terminal = StartTerminal(Family(3, 0x312).With({"--silent-after", "0"}));
  const auto start = Clock::now();
  // A TCP connect keeps its link when identification fails; the reason stays.
  EXPECT_NE(ConnectTcp(1, *terminal), 0);
  const auto took = Clock::now() - start;
  EXPECT_EQ(LastError(1), 3);
  // Bounded, not measured: the library waits 5 s for the reply.
  EXPECT_LT(took, std::chrono::seconds(15));
  _Disconnect(1);
}

TEST(Faults, ATerminalThatHangsUpAtOnceLeavesNoConnection) {
  const auto terminal = StartTerminal(Family(3, 0x312).With({"--close-after", "0"}));
  EXPECT_EQ(ConnectTcp(1, *terminal), 0);
  EXPECT_FALSE(Known(1));
}

TEST(Faults, ALateReplyIsNotTakenForTheNextCommands) {
  // Command 1 of the link (an unknown one, refused) is answered late.
  const auto terminal = StartTerminal(Family(9, 0x44).With({"--late-reply", "1:1500"}));
  const TransportCalls& link = Transport();
  link.select_machine(7);
  ASSERT_NE(link.open_tcp(kLoopback, terminal->Port(), 0, 1, 0), 0);
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_NE(link.send_command(0x52, 1, 0, 5000), 0);
  ASSERT_NE(link.receive_reply(&word, &value, 5000), 0);
  EXPECT_EQ(value, 0x00441005u);

  ASSERT_NE(link.send_command(0x7FFF, 0, 0, 5000), 0);
  EXPECT_EQ(link.receive_reply(&word, &value, 200), 0);

  // The refusal arrives while this command waits: it must be dropped.
  ASSERT_NE(link.send_command(0x52, 1, 0, 5000), 0);
  word = 0;
  value = 0;
  ASSERT_NE(link.receive_reply(&word, &value, 5000), 0);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(value, 0x00441005u);
  link.close();
}

TEST(Faults, ATerminalThatDribblesALogFailsTheReadAtItsDeadline) {
  // 16 bytes every 50 ms: each wait is short, but the block of 300 records
  // would take far longer than the read's 5 s.
  const json state = {{"general_log", {{"generate", {{"count", 300}, {"seed", 3}}}}}};
  const auto terminal = StartTerminal(Family(9, 0x44).With({"--dribble", "16:50"}), state);
  ASSERT_NE(ConnectTcp(1, *terminal), 0);
  const auto start = Clock::now();
  EXPECT_EQ(_ReadAllGLogData(1), 0);
  EXPECT_EQ(LastError(1), 3);
  // Bounded, not measured: the block's deadline is 5 s.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  _Disconnect(1);
}

TEST(Faults, ADamagedSerialPacketIsSentAgain) {
  const SerialPort port(3);
  for (const char* packet : {"0", "1"}) {
    SCOPED_TRACE(::testing::Message() << "damaged packet " << packet);
    const auto terminal =
        StartTerminal(Family(8, 2).With(port.PtyFlags()).With({"--corrupt-packet", packet}));
    EXPECT_EQ(_ConnectSerial(1, port.Number(), 0), 1);
    EXPECT_EQ(MachineFamily(1), 8);
    EXPECT_EQ(_GetInternalFwVer(1), 2);
    EXPECT_EQ(LastError(1), 0);
    _Disconnect(1);
  }
}

}  // namespace
}  // namespace e2e
