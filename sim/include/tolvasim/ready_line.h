// The line tolva-sim prints once a terminal listens, taken apart. Portable:
// the Windows tests read it from the simulator's ready file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvasim {

// One "ready ..." line taken apart.
struct ReadyLine {
  std::string kind;    // "tcp", "pty" or "relay"
  std::string where;   // everything after the kind
  std::string host;    // tcp and relay: the address
  uint16_t port = 0;   // tcp and relay: the port
  std::string path;    // pty: the device path
  std::string device;  // relay: the device identifier as printed
};

std::optional<ReadyLine> ParseReadyLine(const std::string& line);

}  // namespace tolvasim
