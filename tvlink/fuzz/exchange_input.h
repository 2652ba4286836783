// The exchange after a link opened, from fuzz input, to the host side or the
// terminal side: the packet channel (decoder, serial acknowledgement, late
// answers) and the session calls over it, against a peer whose bytes come
// from the input.
//
// Input: byte 0 picks the side under test (bit 0: 0 the host, 1 the
// terminal), the link (bit 1: a serial line) and whether the peer hangs up
// once its bytes are written (bit 2). Byte 1 is the number of calls (at most
// kMaxCalls), then one byte per call: bits 0-2 pick the call, bits 3-7 its
// size. The rest is the peer's bytes (packet_items.h). The link opens
// without a key first (the runner plays that part of the peer); the peer
// then acknowledges what a serial side sends, so no send waits for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tvlink::fuzz {

inline constexpr size_t kMaxCalls = 12;

void RunExchangeInput(std::span<const uint8_t> input);

}  // namespace tvlink::fuzz
