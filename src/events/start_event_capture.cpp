// _StartEventCapture: one capture thread at most, set up under SetupBusy so
// that a start, a stop and a relay preparation never overlap.
#include <cstring>

#include "events/capture_control.h"
#include "frame/export.h"
#include "frame/library_state.h"

using namespace tolva;
using namespace tolva::events;

int32_t _StartEventCapture(int32_t mode, int32_t address_or_port, int32_t port_or_baud,
                           TolvaEventCallback callback, int64_t user_value) {
  return Firewall(0, [&] {
    const SetupBusyClaim claim;
    if (!claim.Claimed()) return 0;
    CaptureSettings& settings = Capture();
    if (settings.Running.load() != 0 || CaptureThreadExists()) return 0;
    if (mode != static_cast<int32_t>(CaptureMode::Udp) &&
        mode != static_cast<int32_t>(CaptureMode::Serial)) {
      return 0;
    }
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
    // Set last: a connect that sees it set sees this capture's mode and port.
    settings.Running.store(1);
    ResetCounts();
    return LaunchCapture(settings) ? 1 : 0;
  });
}
