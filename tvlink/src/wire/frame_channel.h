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
// After a keyed handshake the channel seals every frame it sends and opens
// every frame it receives (frame_seal.h). A frame that does not open, or a
// clear frame on a sealed link, fails the link: a stream link is shut down,
// and a serial one sends nothing more until the terminal starts a new
// host's session (ResetToClear).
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
#include "frame_seal.h"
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
  // The terminal on a serial line: a clear HELLO on a sealed link is a new
  // host and is handed over (the caller then calls ResetToClear).
  bool clear_hello_starts_over = false;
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

  // From the next frame on, sends and receives sealed.
  void StartSealing(std::unique_ptr<FrameSealer> sealer) {
    sealer_ = std::move(sealer);
    seal_ = Seal::kSealed;
  }
  // Back to a clear link, for a new host's handshake (serial terminal).
  void ResetToClear() {
    sealer_.reset();
    seal_ = Seal::kClear;
  }
  bool Sealed() const { return seal_ == Seal::kSealed; }

  LinkTraits Traits() const { return traits_; }
  Link& GetLink() { return *link_; }
  void Shutdown() { link_->Shutdown(); }
  // Bytes read but not decoded yet (a relay hands them on when it bridges).
  std::vector<uint8_t> TakeBuffered() { return decoder_.TakeBuffered(); }

 private:
  enum class Seal { kClear, kSealed, kFailed };

  IoStatus ReadFrame(Frame& out, Deadline deadline);
  IoStatus Encode(FrameHeader header, std::span<const uint8_t> prefix,
                  std::span<const uint8_t> body);
  // Opens a received frame on a sealed link. kOk: hand it over; kDamaged:
  // drop it and read on; kError: the link failed.
  IoStatus Unseal(Frame& frame);
  IoStatus Fail();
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
  Seal seal_ = Seal::kClear;
  std::unique_ptr<FrameSealer> sealer_;
};

}  // namespace tvlink
