// Terminals that misbehave: silent, late, closing, damaging a frame. The
// library must fail within its time-outs, never hang, never take one
// exchange's answer for another's.
#include <gtest/gtest.h>

#include <chrono>

#include "fixture.h"
#include "tvlink.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t Loopback() { return 0x7F000001u; }

TEST(Faults, ASilentTerminalFailsIdentificationWithinTheTimeOut) {
  auto options = TcpTerminal(3, 0x312);
  options.faults.silent_after_frames = 0;
  const auto terminal = Start(options);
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
  auto options = TcpTerminal(3, 0x312);
  options.faults.close_after_bytes = 0;
  const auto terminal = Start(options);
  EXPECT_EQ(ConnectTcp(1, *terminal), 0);
  EXPECT_FALSE(Known(1));
}

TEST(Faults, ALateReplyIsNotTakenForTheNextCommands) {
  auto options = TcpTerminal(9, 0x44);
  // Command 1 of the link (an unknown one, refused) is answered late.
  options.session_faults = {1, 1500};
  const auto terminal = Start(options);

  tvlink_select_machine(7);
  ASSERT_NE(tvlink_open_tcp(Loopback(), terminal->Port(), 0, 1, 0), 0);
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_NE(tvlink_send_command(0x52, 1, 0, 5000), 0);
  ASSERT_NE(tvlink_receive_reply(&word, &value, 5000), 0);
  EXPECT_EQ(value, 0x00441005u);

  ASSERT_NE(tvlink_send_command(0x7FFF, 0, 0, 5000), 0);
  EXPECT_EQ(tvlink_receive_reply(&word, &value, 200), 0);

  // The refusal arrives while this command waits: it must be dropped.
  ASSERT_NE(tvlink_send_command(0x52, 1, 0, 5000), 0);
  word = 0;
  value = 0;
  ASSERT_NE(tvlink_receive_reply(&word, &value, 5000), 0);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(value, 0x00441005u);
  tvlink_close();
}

TEST(Faults, ADamagedSerialFrameIsSentAgain) {
  SerialPorts ports;
  for (int64_t frame : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "damaged frame " << frame);
    auto options = PtyTerminal(8, 2);
    options.faults.corrupt_frame = frame;
    const auto terminal = Start(options);
    ports.Map(3, terminal->Where());
    const auto identified = Identify([] { EXPECT_EQ(_ConnectSerial(1, 3, 0), 1); });
    EXPECT_EQ(identified, (Identified{8, 2}));
    EXPECT_EQ(LastError(1), 0);
    _Disconnect(1);
  }
}

}  // namespace
}  // namespace e2e
