// Which addresses a link may connect to. Unset, every address; with the
// setting TVLINK_ALLOWED_NETWORKS only those it lists, so that a test run,
// or a host that must never reach past its own network, cannot send a
// packet anywhere else however its address texts come out:
//
//   TVLINK_ALLOWED_NETWORKS=loopback                 127.0.0.0/8 (also "1")
//   TVLINK_ALLOWED_NETWORKS=loopback,192.168.7.0/24  networks, a.b.c.d/n
//   TVLINK_ALLOWED_NETWORKS=10.1.2.3                 one address (/32)
//
// An entry that does not parse allows nothing rather than everything. The
// transport checks it before every connect (net::Connect); the simulator
// before its event datagrams; the terminal library answers hosts with it
// (TolvaCheckAddress), which tolvactl asks before its diagnostic connect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvlink::net {

struct Network {
  uint32_t address;  // first octet in the top byte
  uint32_t mask;
};

// The networks a setting's value allows; none for a malformed value.
std::vector<Network> ParseAllowedNetworks(std::string_view value);

// Whether `address` (first octet in the top byte) may be connected to or
// sent to under the TVLINK_ALLOWED_NETWORKS of the environment, read at each
// call.
bool AddressAllowed(uint32_t address);

// The setting's value as the process has it now; empty when unset. On
// Windows the process's own environment block, not a C runtime's copy of it:
// a DLL with its runtime linked in would not see a setting its host made
// after loading it.
std::string AllowedNetworksSetting();

}  // namespace tvlink::net
