/*
 * Holds the one settings object, built on first use, and answers from it whether serial capture
 * occupies a port.
 */
#include "events/capture_settings.h"

namespace tolva {

CaptureSettings& Capture() {
  static CaptureSettings settings;
  return settings;
}

bool CaptureHoldsSerialPort(int32_t port) {
  const CaptureSettings& settings = Capture();
  return settings.Running.load() != 0 &&
         settings.Mode.load() == static_cast<int32_t>(CaptureMode::Serial) &&
         settings.SerialPort.load() == port;
}

}  // namespace tolva
