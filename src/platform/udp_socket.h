// The UDP socket event capture listens on: IPv4, broadcasts received, bound
// to one port on every local address, and read without waiting so that a
// burst costs one system call per datagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tolva::platform {

enum class UdpReceive {
  kDatagram,  // one datagram, whole
  kTooLong,   // one datagram larger than the buffer, dropped
  kNothing,   // nothing waiting
  kFailed,    // any other failure (a port-unreachable report, say)
};

class UdpReceiver {
 public:
  // Null when the socket cannot be made, take broadcasts or be bound.
  // receive_buffer_bytes asks the system for that much queue (0: its own).
  static std::unique_ptr<UdpReceiver> Open(uint16_t port, int32_t receive_buffer_bytes);
  ~UdpReceiver();
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  // Waits up to timeout_ms for a datagram; false on time-out or error.
  bool WaitReadable(int timeout_ms);

  // Takes the next datagram into buffer without waiting. On kDatagram,
  // length is its size and sender its source IPv4 address in network order.
  UdpReceive Receive(std::span<uint8_t> buffer, size_t& length, uint32_t& sender);

  // Datagrams the system dropped since Open because the queue was full, where
  // it reports them (Linux); 0 elsewhere.
  uint64_t Overflows() const { return overflows_; }

  // The port bound (what the system chose when asked for port 0).
  uint16_t Port() const { return port_; }

 private:
  explicit UdpReceiver(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;
  uint16_t port_ = 0;
  uint64_t overflows_ = 0;
};

}  // namespace tolva::platform
