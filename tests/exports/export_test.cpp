// The shared library as a host loads it: its exports reach the transport
// that stands beside it, and guard what they are handed.
#include <gtest/gtest.h>

#include "fake_transport/fake_fixture.h"
#include "support/bstr.h"

using testing_support::Bstr;
using testing_support::Wide;

namespace {

// Adds nothing to the fixture; it gives this suite its own name, and the disconnect and reset
// around each test come from the base.
class ExportTest : public FakeTransportTest {};

TEST_F(ExportTest, ConnectReachesTheTransportBesideTheLibrary) {
  Bstr address(u"127.0.0.1");
  // Unscripted operations return 1, so a result of 5 can only have come from the scripted open.
  fake::Returns(kFakeOpenTcp, 5);
  EXPECT_EQ(_ConnectTcpip(1, address.get(), 5005, 0), 5);
  EXPECT_EQ(fake::Join(fake::Trace()),
            "select(1)\nclose()\nopen_tcp(0x7f000001, 5005, 0, 1, 0)\n"
            "send_command(0x52, 1, 0, 5000)\nreceive_reply(5000)\n");
  EXPECT_EQ(LastError(1), 0);
}

TEST_F(ExportTest, GetLastErrorOnUnknownMachineAndNullOut) {
  // 77 is a marker: reading 5 afterwards shows that the export writes the code even when it
  // returns 0.
  int32_t code = 77;
  EXPECT_EQ(_GetLastError(3, &code), 0);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(_GetLastError(3, nullptr), 0);
  ConnectIdentified(3, 0);
  EXPECT_EQ(_GetLastError(3, nullptr), 0);
  EXPECT_EQ(_GetLastError(3, &code), 1);
  EXPECT_EQ(code, 0);
}

TEST_F(ExportTest, NullArgumentsFailWithoutTouchingTheTransport) {
  Bstr text(u"127.0.0.1");
  int32_t info = 0;
  EXPECT_EQ(_ConnectTcpip(1, nullptr, 5005, 0), 0);
  EXPECT_EQ(_ConnectP2p(nullptr, text.get(), 7000, 0, &info), 0);
  EXPECT_EQ(_ConnectP2p(text.get(), nullptr, 7000, 0, &info), 0);
  EXPECT_EQ(_PrepareP2p(text.get(), nullptr, 7000, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(fake::Trace().empty());
  // Needs a connected machine, because the error code is read back from that machine.
  ConnectIdentified(2, 0);
  EXPECT_EQ(_SetMachineType(2, nullptr), 0);
  EXPECT_EQ(LastError(2), 4);
}

TEST_F(ExportTest, DisconnectAllForgetsEveryMachine) {
  ConnectIdentified(1, 0);
  ConnectIdentified(2, 0);
  _DisconnectAll();
  int32_t code = 0;
  EXPECT_EQ(_GetLastError(1, &code), 0);
  EXPECT_EQ(_GetLastError(2, &code), 0);
}

TEST_F(ExportTest, DotNetModeCanBeSwitchedOn) {
  _DotNET();
  _DotNET();  // idempotent
  ConnectIdentified(1, 0);
  // The temporary text lives until the end of the full expression, so its pointer stays valid
  // throughout the call.
  EXPECT_EQ(_SetMachineType(1, Wide(u"palumo").c_str()), 1);
}

}  // namespace
