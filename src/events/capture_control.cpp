// Start and stop of the capture thread. A thread is never ended by force:
// one still in the host's callback when a stop gives up waiting finishes
// that call, then ends by itself without calling again and releases its
// socket or port.
#include "events/capture_control.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/settings.h"

namespace tolva::events {
namespace {

constexpr auto kStartCheck = std::chrono::milliseconds(500);
constexpr auto kStopWait = std::chrono::milliseconds(1000);
// Room for bursts of several thousand frames queued while the host's
// callback is busy.
constexpr int32_t kDefaultReceiveBuffer = 8 << 20;

// The capture thread's run; null when no capture runs. Set and cleared under
// SetupBusy and counts_lock both, so either one keeps it alive for a reader.
std::atomic<CaptureRun*> capture_thread{nullptr};
// What the last capture counted, kept for TolvaGetEventCounts once it ended.
TolvaEventCounts last_counts{};
std::mutex counts_lock;  // capture_thread's clearing, last_counts
// The run of a stopped capture whose thread was let go while still in the
// host's callback, with the stopping call's share; under SetupBusy.
CaptureRun* lingering_run = nullptr;

int32_t ReceiveBufferSetting() {
  const std::string text = platform::Setting("TOLVA_EVENT_RECEIVE_BUFFER");
  if (text.empty()) return kDefaultReceiveBuffer;
  char* end = nullptr;
  const long long bytes = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || bytes < 0 || bytes > INT32_MAX) {
    return kDefaultReceiveBuffer;
  }
  return static_cast<int32_t>(bytes);
}

void ReportCounts(const TolvaEventCounts& c) {
  char line[320];
  std::snprintf(line, sizeof line,
                "TOLVA: event capture ended: received %" PRIu64 ", delivered %" PRIu64
                ", dropped: bad frame %" PRIu64 ", other sender %" PRIu64 ", too long %" PRIu64
                ", too short %" PRIu64 "; lost in the receive queue %" PRIu64
                ", bytes out of step %" PRIu64,
                c.received, c.delivered, c.bad_frame, c.other_sender, c.too_long, c.too_short,
                c.overflow, c.skipped_bytes);
  platform::DebugOutput(line);
}

void CaptureThreadMain(CaptureRun* run) {
  try {
    run->mode == CaptureMode::Udp ? RunUdpCapture(*run) : RunSerialCapture(*run);
  } catch (...) {
    // A host callback that throws ends the capture, not the process.
  }
  run->SetPhase(CaptureRun::Phase::kEnded);
  run->Release();
}

}  // namespace

void StopCapture() {
  Capture().Running.store(0);
  CaptureRun* run = capture_thread.load();
  if (run == nullptr) return;
  run->keep_running.store(false, std::memory_order_release);
  bool let_go = false;
  if (run->thread.joinable()) {
    // A stop from inside the callback cannot wait for its own thread.
    const bool own_thread = run->thread.get_id() == std::this_thread::get_id();
    if (!own_thread && run->WaitForEnd(kStopWait)) {
      run->thread.join();
    } else {
      run->thread.detach();
      let_go = !run->WaitForEnd(std::chrono::milliseconds(0));
    }
  }
  TolvaEventCounts counts;
  {
    const std::lock_guard lock(counts_lock);
    last_counts = counts = Snapshot(run->counters);
    capture_thread.store(nullptr);
  }
  ReportCounts(counts);
  if (let_go) {
    // Kept until its thread has left the callback; a start checks it.
    if (lingering_run != nullptr) lingering_run->Release();
    lingering_run = run;
  } else {
    run->Release();
  }
}

bool LaunchCapture(const CaptureSettings& settings) {
  auto* run = new CaptureRun(settings, ReceiveBufferSetting());
  {
    const std::lock_guard lock(counts_lock);
    capture_thread.store(run);
  }
  try {
    run->thread = std::thread(CaptureThreadMain, run);
  } catch (...) {
    run->SetPhase(CaptureRun::Phase::kEnded);
    run->Release();  // the thread's share
    StopCapture();
    return false;
  }
  // Up once the socket or port is open; a thread that ended could not open it.
  if (run->WaitWhileOpening(kStartCheck) == CaptureRun::Phase::kEnded) {
    StopCapture();
    return false;
  }
  return true;
}

bool CaptureThreadExists() {
  if (lingering_run != nullptr && lingering_run->WaitForEnd(std::chrono::milliseconds(0))) {
    lingering_run->Release();
    lingering_run = nullptr;
  }
  return capture_thread.load() != nullptr || lingering_run != nullptr;
}

TolvaEventCounts CurrentCounts() {
  const std::lock_guard lock(counts_lock);
  const CaptureRun* run = capture_thread.load();
  return run != nullptr ? Snapshot(run->counters) : last_counts;
}

void ResetCounts() {
  const std::lock_guard lock(counts_lock);
  last_counts = TolvaEventCounts{};
}

}  // namespace tolva::events
