// The process-wide settings of event capture, as the last start stored them.
// Capture itself runs on a worker thread of its own with its own copy
// (capture_run.h); the connect exports read whether it holds a serial port,
// so that a connect never opens the port capture listens on.
#pragma once

#include <tolva.h>

#include <atomic>
#include <cstdint>

namespace tolva {

enum class CaptureMode : int32_t { Udp = 0, Serial = 1 };

struct CaptureSettings {
  std::atomic<int32_t> Running{0};  // 1 from a start until the stop
  std::atomic<int32_t> Mode{static_cast<int32_t>(CaptureMode::Udp)};
  std::atomic<uint32_t> UdpSenderFilter{0};  // network byte order; 0 accepts every sender
  std::atomic<uint16_t> UdpPort{0};
  std::atomic<int32_t> SerialPort{0};
  std::atomic<int32_t> BaudRate{0};  // 0 means 115200
  std::atomic<TolvaEventCallback> Callback{nullptr};
  std::atomic<int64_t> UserValue{0};
};

CaptureSettings& Capture();

// True while capture runs on serial port `port`.
bool CaptureHoldsSerialPort(int32_t port);

}  // namespace tolva
