// Payloads of the exchange packets: command, reply and block segments.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wire/packet_channel.h"

namespace tvlink {

inline constexpr size_t kCommandPayload = 8;  // code u16, sub-code u16, parameter u32
inline constexpr size_t kReplyPayload = 8;    // result word u16, 0 u16, value u32
// A data phase travels whole in one packet.
inline constexpr uint32_t kMaxDataBytes = kMaxSegmentBytes;

std::array<uint8_t, kCommandPayload> PackCommand(uint16_t code, uint16_t sub_code,
                                                 uint32_t parameter);
bool UnpackCommand(std::span<const uint8_t> payload, uint16_t& code, uint16_t& sub_code,
                   uint32_t& parameter);
std::array<uint8_t, kReplyPayload> PackReply(uint16_t word, uint32_t value);
bool UnpackReply(std::span<const uint8_t> payload, uint16_t& word, uint32_t& value);

// Sends `data` as block segments of the link's segment size, back to back
// (serial links wait for each segment's acknowledgement). Each segment's
// payload: total length u32, offset u32, bytes; the last one is flagged.
IoStatus SendBlock(PacketChannel& channel, uint32_t sequence, std::span<const uint8_t> data,
                   Deadline deadline);

// How fast a block must at least come on a stream link: this many bytes per
// time-out, so the whole of it gets one time-out per 64 KiB begun.
inline constexpr size_t kBlockBytesPerTimeout = 64 * 1024;

// The deadline of a whole block of `bytes` received from now on, with
// `wait` the receive's time-out (negative: never).
Deadline BlockDeadline(size_t bytes, std::chrono::milliseconds wait);

// Puts the segments of one block together in the caller's buffer. A block
// whose announced total is not the buffer's size is refused at its first
// segment, before a byte is copied. On stream links the channel reads the
// segments' bytes straight into the buffer (Target); Add then only checks
// and counts them.
class BlockAssembler {
 public:
  enum class Step { kMore, kDone, kWrongSize, kMalformed };

  // `wait` is the receive's time-out; it bounds each wait for the block's
  // bytes, and the whole block gets BlockDeadline.
  explicit BlockAssembler(std::span<uint8_t> destination,
                          std::chrono::milliseconds wait = std::chrono::milliseconds(-1))
      : destination_(destination), wait_(wait), until_(BlockDeadline(destination.size(), wait)) {}
  Step Add(const Packet& segment);
  // Where the channel may put the next segment of the block `sequence`.
  BlockTarget Target(uint32_t sequence) const {
    return {sequence, destination_, filled_, wait_, until_};
  }

 private:
  std::span<uint8_t> destination_;
  size_t filled_ = 0;
  std::chrono::milliseconds wait_;
  Deadline until_;
};

}  // namespace tvlink
