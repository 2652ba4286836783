// Start and stop of the capture thread. A thread is never ended by force:
// one still in the host's callback when a stop gives up waiting finishes
// that call, then ends by itself without calling again and releases its
// socket or port.
#include "events/capture_control.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/debug_output.h"
#include "platform/settings.h"

namespace tolva::events {
namespace {

constexpr auto kStartCheck = std::chrono::milliseconds(500);
constexpr auto kStopWait = std::chrono::milliseconds(1000);
// Room for bursts of several thousand frames queued while the host's
// callback is busy.
constexpr int32_t kDefaultReceiveBuffer = 8 << 20;

// The capture thread's run; null when no capture runs.
std::atomic<CaptureRun*> capture_thread{nullptr};
// What the last capture counted, kept for TolvaGetEventCounts once it ended.
// Written and read under SetupBusy only.
TolvaEventCounts last_counts{};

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
  CaptureRun* run = capture_thread.exchange(nullptr);
  if (run == nullptr) return;
  run->keep_running.store(false, std::memory_order_release);
  if (run->thread.joinable()) {
    // A stop from inside the callback cannot wait for its own thread.
    const bool own_thread = run->thread.get_id() == std::this_thread::get_id();
    if (!own_thread && run->WaitForEnd(kStopWait)) {
      run->thread.join();
    } else {
      run->thread.detach();
    }
  }
  last_counts = Snapshot(run->counters);
  ReportCounts(last_counts);
  run->Release();
}

bool LaunchCapture(const CaptureSettings& settings) {
  auto* run = new CaptureRun(settings, ReceiveBufferSetting());
  capture_thread.store(run);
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

bool CaptureThreadExists() { return capture_thread.load() != nullptr; }

TolvaEventCounts CurrentCounts() {
  const CaptureRun* run = capture_thread.load();
  return run != nullptr ? Snapshot(run->counters) : last_counts;
}

void ResetCounts() { last_counts = TolvaEventCounts{}; }

}  // namespace tolva::events
