// Connections and identification against the recording fake transport: the
// exact transport calls of each connect, and what is left registered.
#include <gtest/gtest.h>
#include <tvlink.h>

#include "events/capture_settings.h"
#include "fake_transport/fake_fixture.h"
#include "frame/last_error.h"
#include "frame/machine_registry.h"
#include "support/bstr.h"

using testing_support::Bstr;

namespace tolva {
namespace {

class ConnectTest : public FakeTransportTest {};

// Ends every line with a newline, the last one too, to match the text that fake::Join gives for a
// whole trace.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string joined;
  for (const char* line : lines) joined += std::string(line) + "\n";
  return joined;
}

TEST_F(ConnectTest, TcpSelectsClosesOpensAndIdentifies) {
  Bstr address(u"192.168.1.201");
  fake::Returns(kFakeOpenTcp, 42);
  // The upper 16 bits of this word, 0x0312, are expected back as the version, and the word as a
  // whole must identify family 3.
  fake::Reply(1, 0x03122960);
  // The octets 192, 168, 1 and 201 pack into 0xC0A801C9, first octet highest, and 0x1234 shows in
  // the trace in decimal, as 4660. The result is the 42 that the transport's open gave, not a
  // plain 1.
  EXPECT_EQ(_ConnectTcpip(1, address.get(), 5005, 0x1234), 42);
  EXPECT_EQ(fake::Join(fake::Trace()), Lines({
                                           "select(1)",
                                           "close()",
                                           "open_tcp(0xc0a801c9, 5005, 4660, 1, 0)",
                                           "send_command(0x52, 1, 0, 5000)",
                                           "receive_reply(5000)",
                                       }));
  const ContextPtr context = Registry().Lookup(1);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->LinkNumber, 1);
  EXPECT_EQ(context->LastError, 0);
  EXPECT_EQ(context->DeviceType, 3);
  EXPECT_EQ(context->DeviceVersion, 0x312);
}

TEST_F(ConnectTest, MachineIdentityReportsWhatIdentificationFound) {
  Bstr address(u"10.0.0.7");
  fake::Returns(kFakeOpenTcp, 1);
  fake::Reply(1, 0x00083600);
  ASSERT_NE(_ConnectTcpip(1, address.get(), 5005, 0), 0);
  // Set by hand after the connect, so that a query which cleared or replaced the last error would
  // show below.
  Registry().Lookup(1)->LastError = kNoData;
  int32_t family = -1;
  int32_t version = -1;
  EXPECT_EQ(TolvaGetMachineIdentity(1, &family, &version), 1);
  EXPECT_EQ(family, 8);
  EXPECT_EQ(version, 8);
  EXPECT_EQ(Registry().Lookup(1)->LastError, kNoData);  // sends nothing, changes nothing
  const size_t calls = fake::Trace().size();

  // Keeps its -1 through all three refused calls: with one null pointer, the other output must not
  // be written either.
  int32_t untouched = -1;
  EXPECT_EQ(TolvaGetMachineIdentity(1, nullptr, &untouched), 0);
  EXPECT_EQ(TolvaGetMachineIdentity(1, &untouched, nullptr), 0);
  EXPECT_EQ(TolvaGetMachineIdentity(2, &untouched, &untouched), 0);  // no connection
  EXPECT_EQ(untouched, -1);
  EXPECT_EQ(fake::Trace().size(), calls);
}

// The link value 99 must not turn up in the trace, because port 0 takes the default link, which
// gets fixed arguments.
TEST_F(ConnectTest, SerialPortZeroOpensTheDefaultLink) {
  EXPECT_EQ(_ConnectSerial(2, 0, 99), 1);
  EXPECT_EQ(fake::Join(fake::Trace()), Lines({
                                           "select(2)",
                                           "close()",
                                           "open_default_link(-1, 1, 0, 1, 0, 0)",
                                           "send_command(0x52, 1, 0, 5000)",
                                           "receive_reply(5000)",
                                       }));
}

TEST_F(ConnectTest, SerialPortOpensWithTheLinkValue) {
  fake::Reply(1, 0x00002910);
  EXPECT_EQ(_ConnectSerial(3, 4, 77), 1);
  // Index 2 is the open, after the select and the close that come first in each connect by port or
  // address.
  EXPECT_EQ(fake::Trace().at(2), "open_serial(4, 77)");
  EXPECT_EQ(Registry().Lookup(3)->DeviceType, 5);
}

TEST_F(ConnectTest, FailedOpenLeavesNoContext) {
  Bstr address(u"10.0.0.1");
  fake::Fail(kFakeOpenTcp);
  EXPECT_EQ(_ConnectTcpip(1, address.get(), 5005, 0), 0);
  fake::Fail(kFakeOpenSerial);
  EXPECT_EQ(_ConnectSerial(2, 1, 0), 0);
  fake::Fail(kFakeOpenDefaultLink);
  EXPECT_EQ(_ConnectSerial(3, 0, 0), 0);
  for (const int32_t machine : {1, 2, 3}) {
    EXPECT_FALSE(Registry().Lookup(machine)) << machine;
    // The error outlives the failed connect: code 5 can be read for a number that the registry
    // does not hold.
    EXPECT_EQ(LastError(machine), 5);
  }
  // No identification was attempted on a link that did not open.
  for (const std::string& line : fake::Trace())
    EXPECT_EQ(line.find("send_command"), std::string::npos);
}

TEST_F(ConnectTest, SerialWithoutIdentificationReplyIsNoConnection) {
  // The port itself opens and only the reply is lost. A serial connect then returns 0 and
  // registers nothing, while a TCP connect in the same state stays connected.
  fake::Fail(kFakeReceiveReply);
  EXPECT_EQ(_ConnectSerial(4, 2, 0), 0);
  EXPECT_FALSE(Registry().Lookup(4));
  // The link is left open: the next connect on the number closes it first.
  EXPECT_EQ(fake::Trace().back(), "receive_reply(5000)");
  // Empties the trace, so that index 1 below is the close of the second connect and not that of
  // the first.
  fake::Reset();
  EXPECT_EQ(_ConnectSerial(4, 2, 0), 1);
  EXPECT_EQ(fake::Trace().at(1), "close()");
}

TEST_F(ConnectTest, TcpStaysConnectedWhenIdentificationFails) {
  Bstr address(u"10.0.0.1");
  fake::Fail(kFakeReceiveReply);
  // The result alone does not tell that identification failed. The host sees it in the last error,
  // and the device type stays 0.
  EXPECT_EQ(_ConnectTcpip(5, address.get(), 5005, 0), 1);
  EXPECT_EQ(LastError(5), 3);
  EXPECT_EQ(Registry().Lookup(5)->DeviceType, 0);

  // The code names the step that failed: 3 above for a reply that did not come, 2 here for a
  // command that could not be sent.
  fake::Fail(kFakeSendCommand);
  EXPECT_EQ(_ConnectTcpip(6, address.get(), 5005, 0), 1);
  EXPECT_EQ(LastError(6), 2);
}

TEST_F(ConnectTest, SecondConnectOnALiveNumberChangesNothing) {
  // The helper leaves the trace empty, so whatever the trace holds later comes from the calls made
  // in the test itself.
  ConnectIdentified(7, 0x00083600);
  // A marker value: the refused connects below return 0 but must not write their failure over the
  // live connection's error.
  Registry().Lookup(7)->LastError = 6;
  Bstr address(u"10.0.0.2");
  EXPECT_EQ(_ConnectTcpip(7, address.get(), 5005, 0), 0);
  EXPECT_EQ(_ConnectSerial(7, 1, 0), 0);
  EXPECT_TRUE(fake::Trace().empty());
  const ContextPtr context = Registry().Lookup(7);
  EXPECT_EQ(context->DeviceType, 8);
  EXPECT_EQ(context->LastError, 6);
}

TEST_F(ConnectTest, MalformedAddressIsRefusedBeforeAnything) {
  Bstr address(u"192.168.256.1");
  // The address is parsed before the select and the close, so a bad one cannot disturb a link that
  // is open on the number.
  EXPECT_EQ(_ConnectTcpip(8, address.get(), 5005, 0), 0);
  EXPECT_EQ(_ConnectTcpip(8, nullptr, 5005, 0), 0);
  EXPECT_TRUE(fake::Trace().empty());
  EXPECT_FALSE(Registry().Lookup(8));
}

TEST_F(ConnectTest, NullBstrIsTheEmptyAddress) {
  // The argument is a pointer to a BSTR. A null pointer is refused, as the test above shows, but a
  // pointer to a null BSTR reads as empty text, which parses to address 0.
  BSTR empty = nullptr;
  EXPECT_EQ(_ConnectTcpip(9, &empty, 5005, 0), 1);
  EXPECT_EQ(fake::Trace().at(2), "open_tcp(0, 5005, 0, 1, 0)");
}

TEST_F(ConnectTest, SerialRefusedOnThePortEventCaptureHolds) {
  // The settings are changed through a reference, so the last lines set Running and Mode back.
  // EXPECT_EQ does not leave the test on a mismatch, so those lines run even then.
  CaptureSettings& capture = Capture();
  capture.Mode = static_cast<int32_t>(CaptureMode::Serial);
  capture.SerialPort = 3;
  capture.Running = 1;
  EXPECT_EQ(_ConnectSerial(10, 3, 0), 0);
  EXPECT_TRUE(fake::Trace().empty());
  EXPECT_EQ(_ConnectSerial(10, 4, 0), 1);  // another port is free
  capture.Running = 0;
  capture.Mode = static_cast<int32_t>(CaptureMode::Udp);
}

TEST_F(ConnectTest, RelayConnectUsesTheLinkNumberAsMachine) {
  Bstr device(u"1a2b3c");
  Bstr relay(u"127.0.0.1");
  // The first value is the link number that the open returns, the second what it stores through
  // the out pointer.
  fake::Returns(kFakeOpenP2p, 0x40000001, 17);
  fake::Reply(1, 0x0003A300);
  int32_t info = 0;
  EXPECT_EQ(_ConnectP2p(device.get(), relay.get(), 7000, 5, &info), 0x40000001);
  EXPECT_EQ(info, 17);
  // The order differs from the other connects: the machine number is known only once the relay
  // open has returned it, so the select follows the open and no close comes before it. 0x40000001
  // is 1073741825 in decimal.
  EXPECT_EQ(fake::Join(fake::Trace()), Lines({
                                           "open_p2p(0x7f000001, 7000, 5, 0x1a2b3c, out)",
                                           "select(1073741825)",
                                           "send_command(0x52, 1, 0, 5000)",
                                           "receive_reply(5000)",
                                       }));
  const ContextPtr context = Registry().Lookup(0x40000001);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->LinkNumber, 0x40000001);
  EXPECT_EQ(context->DeviceType, 10);
}

TEST_F(ConnectTest, RelayFailureStillReportsAndTakenNumberIsClosed) {
  Bstr device(u"ff");
  Bstr relay(u"127.0.0.1");
  fake::Returns(kFakeOpenP2p, 0, 3);
  int32_t info = 0;
  EXPECT_EQ(_ConnectP2p(device.get(), relay.get(), 7000, 0, &info), 0);
  EXPECT_EQ(info, 3);  // why it failed reaches the host
  // A null out pointer is allowed; this open succeeds as link 1.
  EXPECT_EQ(_ConnectP2p(device.get(), relay.get(), 7000, 0, nullptr), 1);

  fake::Reset();
  // The transport hands out link 1 while machine 1 is still registered. The new link cannot be
  // registered under that number, so it is selected and closed without identification, and the
  // host gets 0.
  fake::Returns(kFakeOpenP2p, 1);  // the number is taken by the connection above
  EXPECT_EQ(_ConnectP2p(device.get(), relay.get(), 7000, 0, nullptr), 0);
  EXPECT_EQ(fake::Join(fake::Trace()), Lines({
                                           "open_p2p(0x7f000001, 7000, 0, 0xff, out)",
                                           "select(1)",
                                           "close()",
                                       }));
}

TEST_F(ConnectTest, RelayRefusalBeforeTheTransportStillReports) {
  Bstr good_device(u"1a2b");
  Bstr long_device(u"123456789");  // would wrap to 0x23456789, another terminal
  Bstr good_relay(u"127.0.0.1");
  Bstr bad_relay(u"127.0.0.256");
  struct Case {
    const char* name;
    BSTR* device;
    BSTR* relay;
  };
  const Case cases[] = {
      {"identifier beyond 32 bits", long_device.get(), good_relay.get()},
      {"address group above 255", good_device.get(), bad_relay.get()},
      {"no identifier", nullptr, good_relay.get()},
      {"no address", good_device.get(), nullptr},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so the check below proves that the refusal itself
    // wrote the reason.
    int32_t info = -1;
    EXPECT_EQ(_ConnectP2p(c.device, c.relay, 7000, 0, &info), 0) << c.name;
    EXPECT_EQ(info, TVLINK_P2P_BAD_ARGUMENT) << c.name;
    EXPECT_EQ(_ConnectP2p(c.device, c.relay, 7000, 0, nullptr), 0) << c.name;
    EXPECT_EQ(_PrepareP2p(c.device, c.relay, 7000, 0, 0, 0, 0, 0, 0, 0), 0) << c.name;
  }
  // Four cases with three calls each: none of the twelve may reach the transport or leave a
  // context behind.
  EXPECT_TRUE(fake::Trace().empty());
  EXPECT_TRUE(Registry().Empty());
}

TEST_F(ConnectTest, PrepareRelayPassesEverythingThrough) {
  Bstr device(u"BEEF");
  Bstr relay(u"127.0.0.2");
  fake::Returns(kFakePrepareP2p, 9);
  // 1234567890123 does not fit in 32 bits, so a cut to a narrower type would show in the trace.
  // The values 1 to 6 all differ, so two swapped arguments would show as well.
  EXPECT_EQ(_PrepareP2p(device.get(), relay.get(), 7001, 1234567890123, 1, 2, 3, 4, 5, 6), 9);
  EXPECT_EQ(fake::Trace().at(0),
            "prepare_p2p(0x7f000002, 7001, 0xbeef, 1234567890123, 1, 2, 3, 4, 5, 6)");
  EXPECT_EQ(_PrepareP2p(nullptr, relay.get(), 7001, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(ConnectTest, DisconnectSelectsClosesAndForgets) {
  ConnectIdentified(11, 0);
  _Disconnect(11);
  EXPECT_EQ(fake::Join(fake::Trace()), Lines({"select(11)", "close()"}));
  EXPECT_FALSE(Registry().Lookup(11));
  fake::Reset();
  _Disconnect(11);  // unknown now: nothing
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(ConnectTest, DisconnectAllLowestUnsignedNumberFirst) {
  // Connected in an order that is not the expected one. Read as unsigned, -1 is 0xFFFFFFFF and
  // comes last; a signed order would put it first, and the order of connecting would put 2 last.
  for (const int32_t machine : {-1, 40, 2}) ConnectIdentified(machine, 0);
  _DisconnectAll();
  EXPECT_EQ(fake::Join(fake::Trace()),
            Lines({"select(2)", "close()", "select(40)", "close()", "select(-1)", "close()"}));
  EXPECT_TRUE(Registry().Empty());
  fake::Reset();
  _DisconnectAll();
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(ConnectTest, PowerOnAllSelectsNoMachine) {
  // The command goes out without a select, yet the machine number must still be a connected one,
  // or the call returns 0 and sends nothing.
  EXPECT_EQ(_PowerOnAllDevice(12), 0);
  EXPECT_TRUE(fake::Trace().empty());
  ConnectIdentified(12, 0);
  // A stale error, there to show that a successful call sets it back to 0.
  Registry().Lookup(12)->LastError = 5;
  EXPECT_EQ(_PowerOnAllDevice(12), 1);
  EXPECT_EQ(fake::Join(fake::Trace()), Lines({"power_on_all()"}));
  EXPECT_EQ(LastError(12), 0);
}

TEST_F(ConnectTest, TraceCallbackValuesPassThrough) {
  fake::Returns(kFakeSetCallback, 3);
  EXPECT_EQ(_SetTranseiveCallback(10, 20, 30, 40), 3);
  EXPECT_EQ(fake::Trace().at(0), "set_callback(10, 20, 30, 40)");
}

// While a link hook is set the library holds the transport's trace hook: the
// host's own is refused for what the transport refuses, kept otherwise, and
// handed back to the transport when the last link hook goes.
TEST_F(ConnectTest, TheHostsTraceHookIsKeptWhileALinkHookHoldsTheTransports) {
  const auto hook = [](intptr_t, int32_t, int32_t, uint32_t) {};
  // No link hook is set yet, so this goes straight to the transport and becomes the first trace
  // entry.
  EXPECT_EQ(_SetTranseiveCallback(10, 20, 2, 0), 1);
  ASSERT_EQ(TolvaSetLinkHook(5, hook, 0), 1);
  ASSERT_EQ(TolvaSetLinkHook(6, hook, 0), 1);
  EXPECT_EQ(_SetTranseiveCallback(10, 20, 8, 0), 0) << "an unknown flag";
  EXPECT_EQ(_SetTranseiveCallback(10, 20, 2, 1), 0) << "a reserved value";
  // Accepted but only kept, since a link hook is set. These values must reach the transport later,
  // in place of the 10, 20, 2 set before.
  EXPECT_EQ(_SetTranseiveCallback(11, 21, 1, 0), 1);
  EXPECT_EQ(TolvaSetLinkHook(5, nullptr, 0), 1);
  EXPECT_EQ(TolvaSetLinkHook(6, nullptr, 0), 1);
  const std::vector<std::string> trace = fake::Trace();
  // Three entries for seven calls: the second link hook installs nothing new, the refused and the
  // kept host hooks do not reach the transport, and removing the first link hook hands nothing
  // back while the other remains.
  ASSERT_EQ(trace.size(), 3u) << fake::Join(trace);
  EXPECT_EQ(trace[0], "set_callback(10, 20, 2, 0)");
  // Only the last ten characters are compared, because the arguments before them belong to the
  // library and are not known to the test.
  EXPECT_EQ(trace[1].substr(trace[1].size() - 10), ", 0, 7, 0)") << "the library's own hook";
  EXPECT_EQ(trace[2], "set_callback(11, 21, 1, 0)");
  // Clears the host's hook, so that the values 11 and 21 do not stay set after the test.
  EXPECT_EQ(_SetTranseiveCallback(0, 0, 0, 0), 1);
}

}  // namespace
}  // namespace tolva
