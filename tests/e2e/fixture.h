// What the end-to-end tests share, on Linux and under wine alike: simulated
// terminals (tests/support/simulator.h), a relay, the library's exports
// driven as a host drives them, the transport's own host calls, and what the
// library tells of an identification.
#pragma once

#include <tolva.h>
#include <tvlink.h>

#include <cstdint>
#include <ctime>
#include <memory>

#include "relay/relay_server.h"
#include "support/bstr.h"
#include "support/last_error.h"
#include "support/simulator.h"

namespace e2e {

using testing_support::Bstr;
using testing_support::Family;
using testing_support::json;
using testing_support::Known;
using testing_support::LastError;
using testing_support::OnRelay;
using testing_support::SerialPort;
using testing_support::SimFile;
using testing_support::SimFlags;
using testing_support::StartTerminal;
using testing_support::Terminal;
using testing_support::Text;
using testing_support::Wide;

// The machine number the tests connect as, unless a test needs several.
constexpr int32_t kMachine = 1;

// A relay inside the test process, on loopback; null when it cannot listen.
std::unique_ptr<tvlink::RelayServer> StartRelay();

int32_t ConnectTcp(int32_t machine, const Terminal& terminal, int32_t key = 0);

// The host's local time, as the library sets a terminal clock from it.
std::tm LocalTime(std::time_t when);

// The transport's host operations, called directly as the library calls
// them (by ordinal from TVLINK64.dll on Windows, by name on Linux).
struct TransportCalls {
  decltype(&tvlink_select_machine) select_machine;
  decltype(&tvlink_open_tcp) open_tcp;
  decltype(&tvlink_send_command) send_command;
  decltype(&tvlink_receive_reply) receive_reply;
  decltype(&tvlink_receive_block) receive_block;
  decltype(&tvlink_close) close;
};
const TransportCalls& Transport();
inline constexpr uint32_t kLoopback = 0x7F000001u;  // 127.0.0.1 as open_tcp takes it

// The family identification gave a connected machine (TolvaGetMachineIdentity),
// -1 for a machine number without a connection.
int32_t MachineFamily(int32_t machine);

}  // namespace e2e
