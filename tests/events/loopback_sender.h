// Datagrams to the capture over loopback, from a chosen 127.x address.
#pragma once

#include <cstdint>
#include <vector>

namespace events_test {

inline constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1, host order

class LoopbackSender {
 public:
  // Bound to from (host order, 127.0.0.0/8 only) on a port the system picks.
  explicit LoopbackSender(uint32_t from = kLoopback);
  ~LoopbackSender();
  LoopbackSender(const LoopbackSender&) = delete;
  LoopbackSender& operator=(const LoopbackSender&) = delete;
  // To 127.0.0.1:port.
  bool Send(uint16_t port, const std::vector<uint8_t>& bytes);
  uint16_t Port() const;  // the port it is bound to

 private:
  intptr_t handle_;
};

// A UDP port nothing listens on just now.
uint16_t FreeUdpPort();

}  // namespace events_test
