// What the library tells a host of its links, against the simulator over
// loopback: a machine number's link hook as the link opens and as blocks
// arrive, next to a host's own trace hook; the words of the relay reports;
// the transport's address policy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixture.h"

namespace e2e {
namespace {

struct Seen {
  std::vector<int32_t> opening;  // the link-opening events, in order
  uint64_t received = 0;         // block bytes received
  uint64_t sent = 0;             // block bytes sent
  int32_t machine = 0;           // the machine number of the last event

  static void Hook(intptr_t context, int32_t machine, int32_t event, uint32_t bytes) {
    auto* seen = reinterpret_cast<Seen*>(context);
    seen->machine = machine;
    if (event == TOLVA_LINK_BLOCK_RECEIVED) {
      seen->received += bytes;
    } else if (event == TOLVA_LINK_BLOCK_SENT) {
      seen->sent += bytes;
    } else {
      seen->opening.push_back(event);
    }
  }
};

// A link hook for the length of a scope.
class HookOn {
 public:
  HookOn(int32_t machine, Seen& seen) : machine_(machine) {
    EXPECT_EQ(TolvaSetLinkHook(machine, &Seen::Hook, reinterpret_cast<intptr_t>(&seen)), 1);
  }
  ~HookOn() { EXPECT_EQ(TolvaSetLinkHook(machine_, nullptr, 0), 1); }
  HookOn(const HookOn&) = delete;
  HookOn& operator=(const HookOn&) = delete;

 private:
  int32_t machine_;
};

json GeneralLog(int count) { return {{"general_log", {{"generate", {{"count", count}}}}}}; }

TEST(LinkHook, TellsHowTheLinkOpened) {
  struct Case {
    const char* what;
    std::vector<std::string> terminal;
    int32_t host_key;
    std::vector<int32_t> events;
    bool connects;
  };
  const std::vector<Case> cases = {
      {"the right key", {"--key", "7"}, 7, {TOLVA_LINK_CHALLENGED, TOLVA_LINK_WELCOMED}, true},
      {"a wrong key", {"--key", "7"}, 8, {TOLVA_LINK_CHALLENGED, TOLVA_LINK_REFUSED}, false},
      {"no key on either side", {"--key", "0"}, 0, {TOLVA_LINK_WELCOMED}, true},
      {"a terminal without a key", {"--key", "0"}, 7, {TOLVA_LINK_KEYLESS}, false},
  };
  constexpr int32_t kWatched = 17;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto terminal = StartTerminal(Family(3, 0x312).With(c.terminal));
    Seen seen;
    {
      const HookOn hook(kWatched, seen);
      EXPECT_EQ(ConnectTcp(kWatched, *terminal, c.host_key) != 0, c.connects);
      _Disconnect(kWatched);
    }
    EXPECT_EQ(seen.opening, c.events);
    EXPECT_EQ(seen.machine, kWatched);
  }
}

// The blocks of a log read add up to what the terminal announced, the hook
// of another machine number hears nothing, and a removed hook is not called
// again; a host's own trace hook keeps its packets, by its own flags, while
// the library holds the transport's hook and after it gives it back.
TEST(LinkHook, CountsTheBlocksOfItsMachineBesideTheHostsTraceHook) {
  const auto terminal = StartTerminal(Family(8, 2), GeneralLog(5000));
  ASSERT_NE(ConnectTcp(kMachine, *terminal), 0);
  struct HostTrace {
    uint64_t block_bytes = 0;
    int sent = 0;
    static void Hook(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes) {
      auto* trace = reinterpret_cast<HostTrace*>(context);
      if (direction == TVLINK_TRACE_DIRECTION_SENT) ++trace->sent;
      if (kind == TVLINK_PACKET_BLOCK) trace->block_bytes += bytes;
    }
  } host;
  ASSERT_EQ(_SetTranseiveCallback(reinterpret_cast<intptr_t>(&HostTrace::Hook),
                                  reinterpret_cast<intptr_t>(&host), TVLINK_TRACE_RECEIVED, 0),
            1);
  Seen mine, other;
  {
    const HookOn hook(kMachine, mine);
    const HookOn elsewhere(kMachine + 1, other);
    ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  }
  uint32_t records = 0, size = 0;
  ASSERT_EQ(TolvaGetLogAnnouncement(kMachine, &records, &size), 1);
  EXPECT_EQ(records, 5000u);
  EXPECT_EQ(mine.received, uint64_t{records} * size);
  EXPECT_EQ(mine.sent, 0u);
  EXPECT_EQ(mine.machine, kMachine);
  EXPECT_EQ(other.received + other.opening.size(), 0u);
  EXPECT_EQ(host.block_bytes, mine.received);
  EXPECT_EQ(host.sent, 0) << "the host asked for received packets only";

  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(mine.received, uint64_t{records} * size) << "a removed hook was called";
  EXPECT_EQ(host.block_bytes, 2 * mine.received) << "the host's hook was not given back";
  EXPECT_EQ(_SetTranseiveCallback(0, 0, 0, 0), 1);
  _Disconnect(kMachine);
}

// Hooks belong to numbers: setting and removing one for a number that was
// never connected is no failure, and a hook that replaces itself from
// inside its own call takes effect at once.
TEST(LinkHook, ReplacesItselfFromInsideItsCall) {
  const auto terminal = StartTerminal(Family(8, 2), GeneralLog(3000));
  EXPECT_EQ(TolvaSetLinkHook(123456, nullptr, 0), 1);
  struct Once {
    int calls = 0;
    static void Hook(intptr_t context, int32_t machine, int32_t, uint32_t) {
      ++reinterpret_cast<Once*>(context)->calls;
      TolvaSetLinkHook(machine, nullptr, 0);
    }
  } once;
  ASSERT_EQ(TolvaSetLinkHook(kMachine, &Once::Hook, reinterpret_cast<intptr_t>(&once)), 1);
  ASSERT_NE(ConnectTcp(kMachine, *terminal), 0);
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(once.calls, 1);
  _Disconnect(kMachine);
}

TEST(RelayReportWords, NameEveryReportAndNothingElse) {
  const std::vector<std::pair<int32_t, const char*>> reports = {
      {TOLVA_RELAY_OK, "opened"},
      {TOLVA_RELAY_UNREACHABLE, "the relay is unreachable"},
      {TOLVA_RELAY_NOT_REGISTERED, "no terminal is registered under that device id"},
      {TOLVA_RELAY_KEY_REFUSED, "the terminal refused the key"},
      {TOLVA_RELAY_NO_ANSWER, "the terminal did not answer"},
      {TOLVA_RELAY_BAD_ARGUMENT, "bad relay address or device id"},
      {TOLVA_RELAY_PROTOCOL, "the relay or terminal broke the protocol"},
      {7, nullptr},
      {-1, nullptr},
  };
  for (const auto& [report, words] : reports) {
    const char* got = TolvaRelayReportWords(report);
    EXPECT_EQ(got == nullptr ? std::string("(none)") : std::string(got),
              words == nullptr ? std::string("(none)") : std::string(words))
        << "report " << report;
  }
}

TEST(RelayReportWords, SayWhyARelayOpenFailed) {
  const auto relay = StartRelay();
  ASSERT_TRUE(relay);
  const auto terminal =
      StartTerminal(Family(3, 0x312).With(OnRelay(relay->Port(), "77")).With({"--key", "5"}));
  Bstr address("127.0.0.1");
  Bstr device("78");
  int32_t info = -1;
  EXPECT_EQ(_ConnectP2p(device.get(), address.get(), relay->Port(), 5, &info), 0);
  ASSERT_NE(TolvaRelayReportWords(info), nullptr);
  EXPECT_EQ(std::string(TolvaRelayReportWords(info)),
            "no terminal is registered under that device id");
  relay->Stop();
}

// The tests run with TVLINK_ALLOWED_NETWORKS=loopback; the connect to an
// address the policy refuses fails without a packet sent, as the check says.
TEST(CheckAddress, AnswersAsTheTransportConnects) {
  const auto terminal = StartTerminal(Family(3, 0x312));
  const std::vector<std::pair<const char*, int32_t>> addresses = {
      {"127.0.0.1", TOLVA_ADDRESS_ALLOWED},   {"127.200.3.4", TOLVA_ADDRESS_ALLOWED},
      {"10.0.0.1", TOLVA_ADDRESS_OUTSIDE},    {"192.168.1.201", TOLVA_ADDRESS_OUTSIDE},
      {"1.2.3.256", TOLVA_ADDRESS_MALFORMED}, {"300.1.1.1", TOLVA_ADDRESS_MALFORMED},
  };
  for (const auto& [address, expected] : addresses) {
    int32_t verdict = -1;
    ASSERT_EQ(TolvaCheckAddress(address, &verdict), 1) << address;
    EXPECT_EQ(verdict, expected) << address;
  }
  Bstr outside("10.0.0.1");
  EXPECT_EQ(_ConnectTcpip(kMachine, outside.get(), terminal->Port(), 0), 0);

  int32_t verdict = -1;
  EXPECT_EQ(TolvaCheckAddress(nullptr, &verdict), 0);
  EXPECT_EQ(TolvaCheckAddress("127.0.0.1", nullptr), 0);
  EXPECT_EQ(verdict, -1);
}

}  // namespace
}  // namespace e2e
