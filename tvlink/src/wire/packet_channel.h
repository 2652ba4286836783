// Packets over a link. On reliable links (TCP, relay, memory) a packet is
// written once and a damaged one is reported to the caller. On serial links
// every packet but an acknowledgement carries a link counter and is answered
// with ACK (same counter) or NAK (damaged); the sender waits for the ACK and
// writes the packet again on NAK or silence, a few times at most. A receiver
// that sees again the packet it accepted last (same counter and CRC) answers
// ACK again and drops the copy (its first ACK was lost). A partial packet whose bytes stop
// for `gap` counts as damaged, so a packet whose length field was hit cannot
// stall the line.
//
// After a keyed handshake the channel seals every packet it sends and opens
// every packet it receives (packet_seal.h). A packet that does not open, or a
// clear packet on a sealed link, fails the link: a stream link is shut down,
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

#include "link/link.h"
#include "wire/packet.h"
#include "wire/packet_seal.h"

namespace tvlink {

enum class Direction { kSent = 0, kReceived = 1 };

// Sees every packet the channel sends (once, however often the line needed
// it) and every packet it hands to its caller. Acknowledgements are not shown.
using PacketObserver = std::function<void(Direction, const PacketHeader&)>;

// Where the block being received goes. On a stream link without sealing, a
// segment of `sequence` that continues the block at `filled` is read from
// the link straight into `destination` (the packet then says so in
// Packet::placed). While it is given, each wait for more bytes is bounded by
// `wait` (negative: no bound) and by `until`, the whole block's deadline,
// instead of the receive's deadline: a silent peer fails the block within
// `wait`, one that sends a byte now and then within `until`. Serial lines
// take no target: each of their segments is a receive of its own.
struct BlockTarget {
  uint32_t sequence = 0;
  std::span<uint8_t> destination;
  size_t filled = 0;
  std::chrono::milliseconds wait{5000};
  Deadline until = Deadline::Never();
};

struct ChannelOptions {
  std::chrono::milliseconds ack_timeout{100};
  int max_attempts = 8;
  std::chrono::milliseconds gap{50};
  PacketObserver observer;
  // The terminal on a serial line: a clear HELLO on a sealed link is a new
  // host and is handed over (the caller then calls ResetToClear).
  bool clear_hello_starts_over = false;
};

class PacketChannel {
 public:
  explicit PacketChannel(std::unique_ptr<Link> link, ChannelOptions options = {});

  // Sends one packet. Serial: returns once the peer acknowledged it.
  IoStatus Send(PacketKind kind, uint32_t sequence, std::span<const uint8_t> payload,
                Deadline deadline) {
    return Send(kind, sequence, {}, payload, deadline, 0);
  }
  // The payload is prefix then body (see EncodePacket).
  IoStatus Send(PacketKind kind, uint32_t sequence, std::span<const uint8_t> prefix,
                std::span<const uint8_t> body, Deadline deadline, uint8_t flags);
  // Receives the next packet. kDamaged (reliable links only) means a damaged
  // packet was skipped; the channel stays usable.
  IoStatus Receive(Packet& out, Deadline deadline, const BlockTarget* target = nullptr);

  // From the next packet on, sends and receives sealed.
  void StartSealing(std::unique_ptr<PacketSealer> sealer) {
    sealer_ = std::move(sealer);
    seal_ = Seal::kSealed;
  }
  // Back to a clear link, for a new host's handshake (serial terminal).
  void ResetToClear() {
    sealer_.reset();
    seal_ = Seal::kClear;
  }
  bool Sealed() const { return seal_ == Seal::kSealed; }

  // Gives back the buffers a large packet left (a sealed block's segments):
  // an idle link keeps a few KiB.
  void ReleaseLargeBuffers();

  LinkTraits Traits() const { return traits_; }
  Link& GetLink() { return *link_; }
  void Shutdown() { link_->Shutdown(); }
  // Bytes read but not decoded yet (a relay hands them on when it bridges).
  std::vector<uint8_t> TakeBuffered() { return decoder_.TakeBuffered(); }

 private:
  enum class Seal { kClear, kSealed, kFailed };

  IoStatus ReceivePacket(Packet& out, Deadline deadline, const BlockTarget* target);
  IoStatus ReadPacket(Packet& out, Deadline deadline, const BlockTarget* target = nullptr);
  // The rest of a block segment that BeginDirect took, into the target.
  IoStatus ReadDirect(PacketDecoder::Direct& segment, Packet& out, const BlockTarget& target);
  // Reads more into the decoder's buffer.
  IoStatus ReadMore(Deadline until);
  // A clear packet on a stream link, its pieces gathered in one write.
  IoStatus SendGathered(const PacketHeader& header, std::span<const uint8_t> prefix,
                        std::span<const uint8_t> body, Deadline deadline);
  IoStatus Encode(PacketHeader header, std::span<const uint8_t> prefix,
                  std::span<const uint8_t> body);
  // Opens a received packet on a sealed link. kOk: hand it over; kDamaged:
  // drop it and read on; kError: the link failed.
  IoStatus Unseal(Packet& packet);
  IoStatus Fail();
  IoStatus AwaitAck(uint16_t counter, Deadline until);
  void SendControl(PacketKind kind, uint16_t counter);
  // Acknowledges an inbound serial packet; queues it unless it is a copy.
  void AcceptInbound(Packet& packet);
  void Observe(Direction direction, const PacketHeader& header) {
    if (options_.observer) options_.observer(direction, header);
  }

  std::unique_ptr<Link> link_;
  ChannelOptions options_;
  LinkTraits traits_;
  PacketDecoder decoder_;
  std::vector<uint8_t> encoded_;
  std::vector<uint8_t> control_;
  uint16_t tx_counter_ = 0;
  uint16_t rx_last_ = 0;
  uint32_t rx_last_crc_ = 0;
  std::deque<Packet> inbound_;
  Seal seal_ = Seal::kClear;
  std::unique_ptr<PacketSealer> sealer_;
};

}  // namespace tvlink
