/*
 * Checks a frame by recomputing its checksum.
 */
#include "events/event_frame.h"

namespace tolva::events {

uint16_t EventChecksum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0xFF;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint16_t>(sum);
}

bool EventFrameValid(const uint8_t* frame, size_t length) {
  // Tested first, the length keeps the magic reads and the subtractions below in range.
  if (length < kFrameOverhead || frame[0] != kFrameMagic0 || frame[1] != kFrameMagic1) return false;
  const size_t checksum_at = length - 2;
  const uint16_t carried = static_cast<uint16_t>(frame[checksum_at] | frame[checksum_at + 1] << 8);
  // At length 518 this sums bytes 2 to 515; the checksum sits at 516 and 517.
  return EventChecksum(frame + 2, checksum_at - 2) == carried;
}

}  // namespace tolva::events
