// Why a serial connect failed, for the user. The library only says that it
// did; the device path tells whether the port opens at all, and the link
// packets the transport reports while the connect runs tell a line where no
// terminal answers from a terminal that refused the link and from one that
// took the link but did not identify itself.
#pragma once

#include <cstdint>
#include <string>

namespace tolvactl {

// Watches the packets of one connect through the transport's trace hook,
// from construction to destruction.
class SerialConnectWatch {
 public:
  SerialConnectWatch();
  ~SerialConnectWatch();
  SerialConnectWatch(const SerialConnectWatch&) = delete;
  SerialConnectWatch& operator=(const SerialConnectWatch&) = delete;

  // What went wrong on a port whose device opens.
  std::string Words() const;

 private:
  static void OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes);

  bool watching_ = false;
  bool answered_ = false;  // the terminal sent an opening packet
  bool refused_ = false;   // ... that refused the link
  bool welcomed_ = false;  // ... that made the link
};

// Why the serial device at `path` does not open ("no such device"); empty
// when it opens (it is closed again at once).
std::string SerialDeviceOpenProblem(const std::string& path);

}  // namespace tolvactl
