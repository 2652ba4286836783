// Cuts the byte stream of a serial line into 518-byte event frames. A stream
// that starts in the middle of a frame, or loses a byte, gets back in step:
// the collected bytes always start where a frame may start (0xA5 0x5A), and
// when a full frame fails its checksum the search for the next start goes on
// in the bytes already received, so only the damaged frame is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "events/event_frame.h"

namespace tolva::events {

struct SerialAssemblyCounts {
  uint64_t frames_good = 0;
  uint64_t frames_bad = 0;     // full frames whose checksum failed
  uint64_t frames_short = 0;   // frames cut short by a silence
  uint64_t bytes_skipped = 0;  // bytes before a frame start
};

class SerialFrameAssembler {
 public:
  // Where the next bytes read go: room for what the frame still lacks.
  std::span<uint8_t> Space() { return {frame_ + filled_, kSerialFrameBytes - filled_}; }

  // Takes count bytes just written into Space(). For each complete frame
  // that passes its check, the byte behind the payload is set to 0 and
  // deliver(payload) is called; the payload is valid during that call only.
  template <typename Deliver>
  void Commit(size_t count, Deliver&& deliver) {
    filled_ += count;
    Align();
    while (filled_ == kSerialFrameBytes) {
      if (EventFrameValid(frame_, kSerialFrameBytes)) {
        ++counts_.frames_good;
        frame_[kSerialFrameBytes - 2] = 0;
        filled_ = 0;
        deliver(static_cast<const uint8_t*>(frame_ + kPayloadOffset));
        return;
      }
      ++counts_.frames_bad;
      Drop(1);  // this start was false; look behind it
      Align();
    }
  }

  // A silence ended the frame being collected: what is held is dropped.
  void Discard() {
    if (filled_ > 0) ++counts_.frames_short;
    filled_ = 0;
  }

  size_t Filled() const { return filled_; }
  const SerialAssemblyCounts& Counts() const { return counts_; }

 private:
  // Moves the first possible frame start among the held bytes to the front.
  void Align();
  // Forgets the first count held bytes.
  void Drop(size_t count);

  uint8_t frame_[kSerialFrameBytes] = {};
  size_t filled_ = 0;
  SerialAssemblyCounts counts_;
};

}  // namespace tolva::events
