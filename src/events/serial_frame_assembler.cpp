/*
 * Keeps the held bytes beginning at a possible frame start.
 */
#include "events/serial_frame_assembler.h"

#include <cstring>

namespace tolva::events {

void SerialFrameAssembler::Align() {
  size_t start = 0;
  while (start < filled_) {
    // A lone 0xA5 at the end is kept: its 0x5A may come with the next read.
    if (frame_[start] == kFrameMagic0 &&
        (start + 1 == filled_ || frame_[start + 1] == kFrameMagic1)) {
      break;
    }
    ++start;
  }
  counts_.bytes_skipped += start;
  Drop(start);
}

void SerialFrameAssembler::Drop(size_t count) {
  if (count == 0) return;
  std::memmove(frame_, frame_ + count, filled_ - count);
  filled_ -= count;
}

}  // namespace tolva::events
