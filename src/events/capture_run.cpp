/*
 * Copies the settings into the run once, at construction, then carries the phase from the capture
 * thread to the calls that wait on it. Each of the two owners calls Release once and must not
 * touch the run afterwards.
 */
#include "events/capture_run.h"

namespace tolva::events {

TolvaEventCounts Snapshot(const CaptureCounters& counters) {
  constexpr auto relaxed = std::memory_order_relaxed;
  TolvaEventCounts counts{};
  counts.received = counters.received.load(relaxed);
  counts.delivered = counters.delivered.load(relaxed);
  counts.bad_frame = counters.bad_frame.load(relaxed);
  counts.other_sender = counters.other_sender.load(relaxed);
  counts.too_long = counters.too_long.load(relaxed);
  counts.too_short = counters.too_short.load(relaxed);
  counts.overflow = counters.overflow.load(relaxed);
  counts.skipped_bytes = counters.skipped_bytes.load(relaxed);
  return counts;
}

CaptureRun::CaptureRun(const CaptureSettings& settings, int32_t receive_buffer)
    : mode(static_cast<CaptureMode>(settings.Mode.load())),
      sender_filter(settings.UdpSenderFilter.load()),
      udp_port(settings.UdpPort.load()),
      serial_port(settings.SerialPort.load()),
      baud(settings.BaudRate.load() != 0 ? static_cast<uint32_t>(settings.BaudRate.load())
                                         : 115200u),
      callback(settings.Callback.load()),
      user_value(settings.UserValue.load()),
      receive_buffer_bytes(receive_buffer) {}

void CaptureRun::SetPhase(Phase phase) {
  {
    // Without the lock, a change could fall between a waiter's test of phase_ and its sleep, and
    // the wake-up would be lost.
    std::lock_guard lock(mutex_);
    phase_ = phase;
  }
  changed_.notify_all();
}

CaptureRun::Phase CaptureRun::WaitWhileOpening(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // kEnded ends this wait too, so a failed open is seen at once; kOpening comes back only when the
  // limit has passed.
  changed_.wait_for(lock, limit, [&] { return phase_ != Phase::kOpening; });
  return phase_;
}

bool CaptureRun::WaitForEnd(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return phase_ == Phase::kEnded; });
}

void CaptureRun::Release() {
  // The count goes 2, 1, 0; acq_rel makes the other owner's writes visible before the delete.
  if (owners_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace tolva::events
