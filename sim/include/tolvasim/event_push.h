// Events a simulated terminal pushes to a host as they happen: each one a
// new punch, recorded in the general log and sent as an event frame, over
// UDP to a host address and port or as 518-byte frames on a serial line (a
// pseudo-terminal of its own). Fault switches damage chosen events.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tolvasim {

class SharedState;
class EventChannel;

enum class PushFault {
  kBadChecksum,  // the checksum is one off
  kBadMagic,     // the second magic byte is wrong
  kShort,        // UDP: a datagram of 5 bytes; serial: the first half of the frame only
  kLong,         // UDP: a datagram of 600 bytes, checksum right (serial: sent as usual)
  kMidFrame,     // serial: the last 300 bytes of another frame go before it
  kGap,          // serial: 400 ms of silence in the middle of the frame
};

struct PushOptions {
  enum class Channel { kNone, kUdp, kPty };
  Channel channel = Channel::kNone;
  std::string address;    // UDP: the host's IPv4 address
  uint16_t port = 0;      // UDP: the host's port
  std::string pty_link;   // pty: a symbolic link made to it, removed on stop
  double rate = 1;        // events a second; 0: as fast as they go (a burst)
  uint64_t count = 0;     // events in all; 0: until stopped
  uint32_t delay_ms = 0;  // before the first event
  std::vector<std::pair<PushFault, uint64_t>> faults;  // fault, 0-based event index
};

// "bad-checksum:3", "gap" (index 0), ...; throws std::runtime_error.
std::pair<PushFault, uint64_t> ParsePushFault(const std::string& text);

// Runs the pushing on a thread of its own from construction to Stop.
class EventPusher {
 public:
  // Throws std::runtime_error when the socket or pseudo-terminal cannot be
  // made. A pseudo-terminal's events start once a host has opened the line
  // and set it raw, so none goes out before anyone listens.
  EventPusher(PushOptions options, SharedState& state);
  ~EventPusher();
  EventPusher(const EventPusher&) = delete;
  EventPusher& operator=(const EventPusher&) = delete;

  // The pseudo-terminal's path (pty channel).
  const std::string& PtyPath() const;
  uint64_t Sent() const { return sent_.load(); }
  // Ends the thread (idempotent) and removes the link.
  void Stop();

 private:
  void Run();
  bool WaitUntilListened();
  void SendEvent(uint64_t index);

  PushOptions options_;
  SharedState& state_;
  std::unique_ptr<EventChannel> channel_;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> sent_{0};
  std::thread thread_;
};

}  // namespace tolvasim
