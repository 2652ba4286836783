// The line an event pusher sends on: a UDP socket aimed at the host, or a
// pseudo-terminal of its own (Linux only: Windows has no pseudo-terminals,
// and says so).
#pragma once

#include <tolvasim/event_push.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvasim {

class EventChannel {
 public:
  // Throws std::runtime_error when the socket or pseudo-terminal cannot be made.
  explicit EventChannel(const PushOptions& options);
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  // The pseudo-terminal's path; empty for UDP.
  const std::string& PtyPath() const { return pty_path_; }
  // A pseudo-terminal is listened to once its reader set it raw; UDP always.
  bool Listened() const;
  // UDP: one datagram; true when it went whole.
  bool SendDatagram(const std::vector<uint8_t>& frame);
  // The pseudo-terminal: writes what fits now; how many bytes, 0 when none.
  size_t WriteSome(const uint8_t* bytes, size_t size);
  // Waits up to milliseconds for room to write.
  void WaitForRoom(int milliseconds);

 private:
  intptr_t handle_ = -1;                      // UDP socket or pseudo-terminal master
  alignas(8) unsigned char udp_to_[16] = {};  // the host's sockaddr_in
  std::string pty_path_, pty_link_;
};

}  // namespace tolvasim
