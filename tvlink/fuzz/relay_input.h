// The relay's registration and bridging, from fuzz input: connections to an
// in-process relay on loopback, each sending what the input says, as a
// terminal's control connection, a host, a terminal's answer for a host or a
// query would.
//
// Input: byte 0 bit 0 gives the relay a registration secret. Then
// connections, each: length u16, then that many bytes of packet items
// (packet_items.h). A packet item whose flags have bit 7 set gets, in its
// payload bytes 4-7, the token the relay last announced on any control
// connection (so that an ACCEPT can match a host's CONNECT); one of kind
// PROOF with bit 6 set gets the proof of the secret for the device id in its
// first four payload bytes and the nonce the relay last sent on this
// connection. The flag bits are cleared before sending. Each connection
// stays open until the input ends, and all of them are read meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tvlink::fuzz {

inline constexpr size_t kMaxConnections = 6;

void RunRelayInput(std::span<const uint8_t> input);

}  // namespace tvlink::fuzz
