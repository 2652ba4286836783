// Terminals by name: a file of terminals (terminals.toml in the user's
// configuration folder) so that `tolvactl -t front-door logs general` needs
// no address, and no key on the command line where the process list shows it.
//
//   [front-door]
//   tcp = "192.168.1.201:5005"
//   key = 1234
//
// The file lives in $XDG_CONFIG_HOME/tolva (~/.config/tolva when unset) on
// Linux and in %APPDATA%\tolva on Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvactl {

struct NamedTerminal {
  std::optional<std::string> tcp;    // HOST[:PORT]
  std::optional<int32_t> serial;     // port number
  std::string serial_path;           // serial device path
  std::optional<uint32_t> baud;      // serial line rate
  std::optional<std::string> relay;  // HOST:PORT, with device_id
  std::string device_id;
  std::optional<uint32_t> key;
  std::optional<int32_t> machine;
  std::string line;
};

// Where the file of terminals is looked for.
std::filesystem::path TerminalsFile();

// The terminal of that name from the file; throws UsageError when the file
// is missing or malformed or has no such terminal, saying which.
NamedTerminal LookUpTerminal(const std::string& name);

}  // namespace tolvactl
