// Frames over a link. On reliable links (TCP, relay, memory) a frame is
// written once and a damaged one is reported to the caller. On serial links
// every frame but an acknowledgement carries a link counter and is answered
// with ACK (same counter) or NAK (damaged); the sender waits for the ACK and
// writes the frame again on NAK or silence, a few times at most. A receiver
// that sees again the frame it accepted last (same counter and CRC) answers
// ACK again and drops the copy (its first ACK was lost). A partial frame whose bytes stop
// for `gap` counts as damaged, so a frame whose length field was hit cannot
// stall the line.
//
// One thread uses a channel at a time; Shutdown may come from any thread.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "frame.h"
#include "link/link.h"

namespace tvlink {

enum class Direction { kSent = 0, kReceived = 1 };

// Sees every frame the channel sends (once, however often the line needed
// it) and every frame it hands to its caller. Acknowledgements are not shown.
using FrameObserver = std::function<void(Direction, const FrameHeader&)>;

struct ChannelOptions {
  std::chrono::milliseconds ack_timeout{100};
  int max_attempts = 8;
  std::chrono::milliseconds gap{50};
  FrameObserver observer;
};

class FrameChannel {
 public:
  explicit FrameChannel(std::unique_ptr<Link> link, ChannelOptions options = {});

  // Sends one frame. Serial: returns once the peer acknowledged it.
  IoStatus Send(FrameKind kind, uint32_t sequence, std::span<const uint8_t> payload,
                Deadline deadline) {
    return Send(kind, sequence, {}, payload, deadline, 0);
  }
  // The payload is prefix then body (see EncodeFrame).
  IoStatus Send(FrameKind kind, uint32_t sequence, std::span<const uint8_t> prefix,
                std::span<const uint8_t> body, Deadline deadline, uint8_t flags);
  // Receives the next frame. kDamaged (reliable links only) means a damaged
  // frame was skipped; the channel stays usable.
  IoStatus Receive(Frame& out, Deadline deadline);

  LinkTraits Traits() const { return traits_; }
  Link& GetLink() { return *link_; }
  void Shutdown() { link_->Shutdown(); }
  // Bytes read but not decoded yet (a relay hands them on when it bridges).
  std::vector<uint8_t> TakeBuffered() { return decoder_.TakeBuffered(); }

 private:
  IoStatus ReadFrame(Frame& out, Deadline deadline);
  IoStatus AwaitAck(uint16_t counter, Deadline until);
  void SendControl(FrameKind kind, uint16_t counter);
  // Acknowledges an inbound serial frame; queues it unless it is a copy.
  void AcceptInbound(Frame& frame);
  void Observe(Direction direction, const FrameHeader& header) {
    if (options_.observer) options_.observer(direction, header);
  }

  std::unique_ptr<Link> link_;
  ChannelOptions options_;
  LinkTraits traits_;
  FrameDecoder decoder_;
  std::vector<uint8_t> encoded_;
  std::vector<uint8_t> control_;
  uint16_t tx_counter_ = 0;
  uint16_t rx_last_ = 0;
  uint32_t rx_last_crc_ = 0;
  std::deque<Frame> inbound_;
};

}  // namespace tvlink
