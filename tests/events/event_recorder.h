// A host's event callback that keeps what it is handed, and the frames
// tests send, built byte by byte from the frame layout.
#pragma once

#include <tolva.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace events_test {

class EventRecorder {
 public:
  // Keeps the first `keep` bytes of each payload (no more than the payload
  // and the 0 behind it).
  explicit EventRecorder(size_t keep) : keep_(keep) {}

  static void Callback(int64_t user_value, const uint8_t* payload) {
    auto* self = reinterpret_cast<EventRecorder*>(static_cast<intptr_t>(user_value));
    std::lock_guard lock(self->mutex_);
    self->events_.emplace_back(payload, payload + self->keep_);
    self->changed_.notify_all();
  }
  int64_t UserValue() { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }

  // Whether count events arrived within the limit.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  }
  std::vector<std::vector<uint8_t>> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  size_t keep_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> events_;
};

// A5 5A, the two header bytes, the payload, then 0xFF plus the byte sum from
// the header on, little-endian.
inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload, uint8_t a = 0x01,
                                  uint8_t b = 0x02) {
  // Built by index: GCC 12 warns falsely about insert into a short vector.
  std::vector<uint8_t> frame(4 + payload.size());
  frame[0] = 0xA5;
  frame[1] = 0x5A;
  frame[2] = a;
  frame[3] = b;
  for (size_t i = 0; i < payload.size(); ++i) frame[4 + i] = payload[i];
  uint32_t sum = 0xFF;
  for (size_t i = 2; i < frame.size(); ++i) sum += frame[i];
  frame.push_back(static_cast<uint8_t>(sum));
  frame.push_back(static_cast<uint8_t>(sum >> 8));
  return frame;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The counts of the running or last capture.
inline TolvaEventCounts Counts() {
  TolvaEventCounts counts{};
  TolvaGetEventCounts(&counts);
  return counts;
}

}  // namespace events_test
