// Serial lines: raw 8N1 at a chosen rate, no flow control, no modem lines
// (pseudo-terminals and wine's COM mapping have none).
#pragma once

#include <memory>
#include <string>

#include "link/link.h"

namespace tvlink {

// Packets on a serial line are acknowledged one by one, so segments are kept
// short: a damaged one costs little to send again.
inline constexpr uint32_t kSerialSegmentBytes = 4096;

inline LinkTraits SerialTraits() { return {false, kSerialSegmentBytes}; }

// The device path of serial port n when TOLVA_SERIAL_PATTERN is unset: {n}
// stands for n, {n-1} for n-1.
extern const char* const kDefaultSerialPattern;

// Opens the device and drops whatever input was waiting on it; null on failure.
std::unique_ptr<Link> OpenSerialDevice(const std::string& path, uint32_t baud);

}  // namespace tvlink
