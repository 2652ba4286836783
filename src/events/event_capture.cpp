// _StartEventCapture and _StopEventCapture: one capture thread at most, set
// up and torn down under SetupBusy, so that a start, a stop and a relay
// preparation never overlap. A thread is never ended by force: one still in
// the host's callback when a stop gives up waiting finishes that call, then
// ends by itself without calling again and releases its socket or port.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "events/capture_run.h"
#include "frame/export.h"
#include "frame/library_state.h"
#include "platform/debug_output.h"
#include "platform/settings.h"

using namespace tolva;
using namespace tolva::events;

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

// The stop steps; the caller holds SetupBusy.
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

}  // namespace

int32_t _StartEventCapture(int32_t mode, int32_t address_or_port, int32_t port_or_baud,
                           TolvaEventCallback callback, int64_t user_value) {
  return Firewall(0, [&] {
    const SetupBusyClaim claim;
    if (!claim.Claimed()) return 0;
    CaptureSettings& settings = Capture();
    if (settings.Running.load() != 0 || capture_thread.load() != nullptr) return 0;
    if (mode != static_cast<int32_t>(CaptureMode::Udp) &&
        mode != static_cast<int32_t>(CaptureMode::Serial)) {
      return 0;
    }
    settings.Running.store(1);
    settings.Mode.store(mode);
    settings.Callback.store(callback);
    settings.UserValue.store(user_value);
    if (mode == static_cast<int32_t>(CaptureMode::Udp)) {
      // The filter arrives in host order and is compared in network order.
      const auto host = static_cast<uint32_t>(address_or_port);
      const uint8_t network[4] = {static_cast<uint8_t>(host >> 24),
                                  static_cast<uint8_t>(host >> 16), static_cast<uint8_t>(host >> 8),
                                  static_cast<uint8_t>(host)};
      uint32_t filter = 0;
      std::memcpy(&filter, network, sizeof filter);
      settings.UdpSenderFilter.store(filter);
      settings.UdpPort.store(static_cast<uint16_t>(port_or_baud));
    } else {
      settings.SerialPort.store(address_or_port);
      settings.BaudRate.store(port_or_baud);
    }
    last_counts = TolvaEventCounts{};
    auto* run = new CaptureRun(settings, ReceiveBufferSetting());
    capture_thread.store(run);
    try {
      run->thread = std::thread(CaptureThreadMain, run);
    } catch (...) {
      run->SetPhase(CaptureRun::Phase::kEnded);
      run->Release();  // the thread's share
      StopCapture();
      return 0;
    }
    // Up once the socket or port is open; a thread that ended could not open it.
    if (run->WaitWhileOpening(kStartCheck) == CaptureRun::Phase::kEnded) {
      StopCapture();
      return 0;
    }
    return 1;
  });
}

void _StopEventCapture(void) {
  Firewall([] {
    const SetupBusyClaim claim;
    if (claim.Claimed()) StopCapture();
  });
}

int32_t TolvaGetEventCounts(TolvaEventCounts* counts) {
  return Firewall(0, [&] {
    if (counts == nullptr) return 0;
    const SetupBusyClaim claim;
    if (!claim.Claimed()) return 0;
    const CaptureRun* run = capture_thread.load();
    *counts = run != nullptr ? Snapshot(run->counters) : last_counts;
    return 1;
  });
}
