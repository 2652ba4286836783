// Bytes for a peer to send, from fuzz input: whole packets with a good CRC,
// so that the input reaches what packets mean, mixed with raw bytes, so that
// it also reaches how a damaged or cut stream is resynchronised.
//
// Items, one after another until the input ends:
//   packet: tag (bit 0 clear; bits 1-7 the link counter), kind u8, flags u8,
//           sequence u8, length u16, payload
//   raw:    tag (bit 0 set), length u16, bytes
// Lengths beyond the input's end are cut to what is left.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "wire/packet.h"

namespace tvlink::fuzz {

// May change a packet before it is encoded (a relay token, a proof).
using PacketPatch = std::function<void(PacketHeader& header, std::vector<uint8_t>& payload)>;

// The next item at `at` appended to `out`; false at the end of the input.
bool NextItem(std::span<const uint8_t> input, size_t& at, std::vector<uint8_t>& out,
              const PacketPatch& patch = {});

// Every item of the input.
std::vector<uint8_t> EncodeItems(std::span<const uint8_t> input, const PacketPatch& patch = {});

}  // namespace tvlink::fuzz
