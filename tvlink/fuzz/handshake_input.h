// The link-opening messages a peer sends, from fuzz input, to either side.
//
// Input: byte 0 picks the side under test (bit 0: 0 the host, 1 the
// terminal) and the link (bit 1: a serial line); bytes 1-4 are the key of
// that side (little-endian; 0 none). Then packets, each: kind u8, flags u8,
// payload length u16, payload. A packet whose flags have bit 7 set carries the
// host's tag in its sequence field (the host side), else sequence 0; every
// packet gets a good CRC, so the input reaches what the messages mean.
#pragma once

#include <cstdint>
#include <span>

namespace tvlink::fuzz {

void RunHandshakeInput(std::span<const uint8_t> input);

}  // namespace tvlink::fuzz
