#include "terminal/fault_link.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "wire/bytes.h"
#include "wire/crc32c.h"
#include "wire/packet.h"

namespace tvlink {
namespace {

class FaultLink final : public Link {
 public:
  FaultLink(std::unique_ptr<Link> inner, const FaultPlan& plan)
      : inner_(std::move(inner)), plan_(plan), traits_(inner_->Traits()) {}

  IoStatus Write(std::span<const uint8_t> bytes, Deadline deadline) override {
    if (silent_) return IoStatus::kOk;
    std::vector<uint8_t> damaged;
    if (bytes.size() >= kHeaderSize && IsExchangeKind(static_cast<PacketKind>(bytes[2])) &&
        !IsRetransmission(bytes)) {
      const int64_t index = packets_++;
      if (plan_.silent_after_packets >= 0 && index >= plan_.silent_after_packets) {
        silent_ = true;
        return IoStatus::kOk;
      }
      if (index == plan_.corrupt_packet) {
        // Hit the payload (or the CRC of an empty one), never the header, so
        // the receiver sees a packet whose check fails rather than noise.
        damaged.assign(bytes.begin(), bytes.end());
        const uint32_t length = Get32(bytes, 8);
        damaged[kHeaderSize + (length ? length / 2 : 0)] ^= 0xFF;
        bytes = damaged;
      }
      if (index == plan_.tamper_packet && Get32(bytes, 8) > 0) {
        // What someone on the path can do: a changed byte under a good CRC.
        damaged.assign(bytes.begin(), bytes.end());
        const uint32_t length = Get32(bytes, 8);
        damaged[kHeaderSize + length / 2] ^= 0x01;
        Put32(damaged.data() + kHeaderSize + length,
              Crc32c({damaged.data(), kHeaderSize + length}));
        bytes = damaged;
      }
      if (index == plan_.swap_packet) {
        held_.assign(bytes.begin(), bytes.end());
        return IoStatus::kOk;
      }
      if (!held_.empty()) {
        const IoStatus s = Pass(bytes, deadline);
        if (s != IoStatus::kOk) return s;
        std::vector<uint8_t> held;
        held.swap(held_);
        return Pass(held, deadline);
      }
      if (index == plan_.replay_packet) {
        const IoStatus s = Pass(bytes, deadline);
        if (s != IoStatus::kOk) return s;
      }
      if (plan_.dribble_bytes > 0) return Dribble(bytes, deadline);
    }
    return Pass(bytes, deadline);
  }

  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    return inner_->Read(buffer, got, deadline);
  }
  void Shutdown() override { inner_->Shutdown(); }
  LinkTraits Traits() const override { return traits_; }

 private:
  // Writes through, counting bytes for close_after_bytes.
  IoStatus Pass(std::span<const uint8_t> bytes, Deadline deadline) {
    // With a limit of 100 and 90 bytes counted, a 20-byte packet is cut to 10 and the link shut
    // down. A packet that ends exactly on the limit still goes out whole.
    if (plan_.close_after_bytes >= 0 && bytes_ + int64_t(bytes.size()) > plan_.close_after_bytes) {
      const auto allowed = static_cast<size_t>(plan_.close_after_bytes - bytes_);
      inner_->Write(bytes.first(allowed), deadline);
      bytes_ += int64_t(allowed);
      inner_->Shutdown();
      return IoStatus::kClosed;
    }
    bytes_ += int64_t(bytes.size());
    return inner_->Write(bytes, deadline);
  }

  IoStatus Dribble(std::span<const uint8_t> bytes, Deadline deadline) {
    const auto piece = static_cast<size_t>(plan_.dribble_bytes);
    for (size_t at = 0; at < bytes.size(); at += piece) {
      if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan_.dribble_ms));
      const IoStatus s = Pass(bytes.subspan(at, std::min(piece, bytes.size() - at)), deadline);
      if (s != IoStatus::kOk) return s;
    }
    return IoStatus::kOk;
  }

  // Serial links write a packet again under the same link counter.
  bool IsRetransmission(std::span<const uint8_t> bytes) {
    if (traits_.reliable) return false;
    const uint16_t counter = Get16(bytes, 12);
    const bool again = counter == last_counter_;
    last_counter_ = counter;
    return again;
  }

  std::unique_ptr<Link> inner_;
  FaultPlan plan_;
  LinkTraits traits_;
  bool silent_ = false;
  int64_t packets_ = 0;
  int64_t bytes_ = 0;
  uint16_t last_counter_ = 0;
  std::vector<uint8_t> held_;  // the packet swap_packet holds back
};

}  // namespace

std::unique_ptr<Link> WithFaults(std::unique_ptr<Link> link, const FaultPlan& plan) {
  const bool none = plan.silent_after_packets < 0 && plan.close_after_bytes < 0 &&
                    plan.corrupt_packet < 0 && plan.replay_packet < 0 && plan.swap_packet < 0 &&
                    plan.tamper_packet < 0 && plan.dribble_bytes <= 0;
  if (none) return link;
  return std::make_unique<FaultLink>(std::move(link), plan);
}

}  // namespace tvlink
