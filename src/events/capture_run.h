// One event capture from start to end: what its thread was started with,
// how it asks the thread to end, what it counted, and how the thread tells
// that it listens or has ended. The starting call and the thread share it;
// whichever lets go last frees it, so a thread that outlives a stop (its
// host callback still running) never touches freed memory.
#pragma once

#include <tolva.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "events/capture_settings.h"

namespace tolva::events {

// Counted by the capture thread alone and read by any thread: each counter
// has one writer, so a relaxed load and store is all a count costs.
struct CaptureCounters {
  std::atomic<uint64_t> received{0}, delivered{0}, bad_frame{0}, other_sender{0}, too_long{0},
      too_short{0}, overflow{0}, skipped_bytes{0};
};

inline void Bump(std::atomic<uint64_t>& counter) {
  counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

TolvaEventCounts Snapshot(const CaptureCounters& counters);

class CaptureRun {
 public:
  enum class Phase { kOpening, kListening, kEnded };

  CaptureRun(const CaptureSettings& settings, int32_t receive_buffer_bytes);
  CaptureRun(const CaptureRun&) = delete;
  CaptureRun& operator=(const CaptureRun&) = delete;

  // As started: the thread never reads the process-wide settings, which a
  // later start may already have changed.
  const CaptureMode mode;
  const uint32_t sender_filter;  // network byte order; 0 takes every sender
  const uint16_t udp_port;
  const int32_t serial_port;
  const uint32_t baud;
  const TolvaEventCallback callback;
  const int64_t user_value;
  const int32_t receive_buffer_bytes;

  std::atomic<bool> keep_running{true};
  CaptureCounters counters;
  std::thread thread;  // touched by the starting and stopping calls only

  // Hands the payload to the host, unless the capture was asked to end;
  // counted first, so the counts read inside the callback include it.
  void Deliver(const uint8_t* payload) {
    if (!keep_running.load(std::memory_order_acquire)) return;
    Bump(counters.delivered);
    if (callback != nullptr) callback(user_value, payload);
  }

  // Called by the thread.
  void SetPhase(Phase phase);
  // Waits up to limit while the thread is still opening; the phase then.
  Phase WaitWhileOpening(std::chrono::milliseconds limit);
  // Waits up to limit for the thread to end; whether it has.
  bool WaitForEnd(std::chrono::milliseconds limit);

  // Two owners at first: the starting call and the thread.
  void Release();

 private:
  ~CaptureRun() = default;
  std::mutex mutex_;
  std::condition_variable changed_;
  Phase phase_ = Phase::kOpening;
  std::atomic<int> owners_{2};
};

// The capture loops, run on the capture thread until keep_running clears.
// They return 0 when the socket or port could not be opened, else 1.
int32_t RunUdpCapture(CaptureRun& run);
int32_t RunSerialCapture(CaptureRun& run);

}  // namespace tolva::events
