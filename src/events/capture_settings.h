// The process-wide settings of event capture. Capture itself runs on a
// worker thread of its own; the connect exports only read whether it holds a
// serial port, so that a connect never opens the port capture listens on.
#pragma once

#include <atomic>
#include <cstdint>

namespace tolva {

enum class CaptureMode : int32_t { Udp = 0, Serial = 1 };

struct CaptureSettings {
  std::atomic<int32_t> Running{0};  // cleared to ask the capture thread to end
  std::atomic<int32_t> Mode{static_cast<int32_t>(CaptureMode::Udp)};
  std::atomic<int32_t> SerialPort{0};
};

CaptureSettings& Capture();

// True while capture runs on serial port `port`.
bool CaptureHoldsSerialPort(int32_t port);

}  // namespace tolva
