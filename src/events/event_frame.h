// The frame terminals push events in, over UDP and on serial lines alike:
//
//   0xA5 0x5A | header A | header B | payload | checksum (16-bit LE)
//
// The checksum is 0xFF plus the sum of every byte from the first header byte
// to the last payload byte, modulo 65536. A datagram carries one frame; on a
// serial line the payload is always 512 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolva::events {

inline constexpr uint8_t kFrameMagic0 = 0xA5;
inline constexpr uint8_t kFrameMagic1 = 0x5A;
inline constexpr size_t kFrameOverhead = 6;  // magic, header, checksum
inline constexpr size_t kPayloadOffset = 4;
inline constexpr size_t kSerialPayloadBytes = 512;
inline constexpr size_t kSerialFrameBytes = kSerialPayloadBytes + kFrameOverhead;  // 518
inline constexpr size_t kDatagramBufferBytes = 512;

// 0xFF plus the bytes, modulo 65536.
uint16_t EventChecksum(const uint8_t* bytes, size_t count);

// True when the length bytes at frame are one whole frame: long enough, the
// magic first and the checksum last.
bool EventFrameValid(const uint8_t* frame, size_t length);

}  // namespace tolva::events
