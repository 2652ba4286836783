// A serial port as event capture reads it: port n opened for reading and
// writing, shared with no one, set to raw 8N1 at a chosen rate without flow
// control, RTS raised and DTR dropped while it is open.
//
// On Windows port n is the device "\\.\COMn". On Linux it is the path the
// setting TOLVA_SERIAL_PATTERN gives ("{n}" and "{n-1}" replaced; default
// /dev/ttyS{n-1}), as for the transport's serial links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tolva::platform {

class SerialPort {
 public:
  // Null when the device does not exist or cannot be opened.
  static std::unique_ptr<SerialPort> Open(int32_t number);
  // Drops RTS and closes the device.
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Sets the line (baud rate, 8 data bits, no parity, one stop bit, binary,
  // no flow control, error characters off, RTS on, DTR off) and the read
  // time-out: a read waits at most 10 ms plus 2 ms for each byte asked.
  // False when the device refuses the settings.
  bool Configure(uint32_t baud);

  // Reads up to buffer.size() bytes, waiting as Configure set; the count
  // (0 when the time-out passed with nothing), or -1 when the read failed.
  int64_t Read(std::span<uint8_t> buffer);

 private:
  explicit SerialPort(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;
};

// The device path of serial port n on Linux, from TOLVA_SERIAL_PATTERN.
std::string SerialDevicePath(int32_t number);

}  // namespace tolva::platform
