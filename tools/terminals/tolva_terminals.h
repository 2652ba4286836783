// Terminals by name: the file of terminals (terminals.toml in the user's
// configuration folder) that tolvactl, tolvad and scripts share, so that a
// terminal is named once with its link and key.
//
//   [front-door]
//   tcp = "192.168.1.201:5005"
//   key = 1234
//   groups = ["doors"]
//
// The file lives in $XDG_CONFIG_HOME/tolva (~/.config/tolva when unset) on
// Linux and in %APPDATA%\tolva on Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tolva_terminals {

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
  // groups = ["warehouse", "doors"] (or one text): what `--group` and
  // tolvad's `groups` select by.
  std::vector<std::string> groups;
};

// A file that is missing or malformed, or names no such terminal; the text
// says which file, where in it and what was wrong.
class TerminalsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the file of terminals is looked for.
std::filesystem::path DefaultTerminalsFile();

// Every terminal of the file, in the file's order.
std::vector<std::pair<std::string, NamedTerminal>> ReadTerminals(const std::filesystem::path& file);

// The terminals of the file in any of the groups, in the file's order;
// throws TerminalsError naming a group no terminal is in (a typo), with the
// groups the file has.
std::vector<std::pair<std::string, NamedTerminal>> InGroups(
    const std::filesystem::path& file,
    const std::vector<std::pair<std::string, NamedTerminal>>& terminals,
    const std::vector<std::string>& groups);

// The terminal of that name from the file.
NamedTerminal LookUpTerminal(const std::filesystem::path& file, const std::string& name);

}  // namespace tolva_terminals
