// The packet decoder over a byte stream from fuzz input, fed the ways the
// channel feeds it: appended pieces and write areas of any size, a block
// segment read straight into a destination, partial packets dropped, big
// buffers given back.
//
// Input: byte 0 sets the decoder's largest payload (bits 0-1: the limit,
// a small one down to 16 bytes or kMaxPayload) and the sealed-CRC skip (bit 2).
// Then steps, each a control byte; the two feeding steps (append, write
// area) are followed by one item of packet_items.h. Control bits 0-2 pick
// the step: append, write area, take packets, a block segment straight into
// a destination (its size from bits 3-6; bit 7: half of it filled already),
// drop the partial packet, trim.
#pragma once

#include <cstdint>
#include <span>

namespace tvlink::fuzz {

void RunDecoderInput(std::span<const uint8_t> input);

}  // namespace tvlink::fuzz
