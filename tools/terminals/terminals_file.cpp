#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "tolva_terminals.h"

namespace tolva_terminals {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string Where(const std::filesystem::path& file, const toml::source_region& region) {
  return file.string() + ":" + std::to_string(region.begin.line);
}

template <typename T>
T Integer(const toml::node& node, const std::string& where, const std::string& field, T low,
          T high) {
  const std::optional<int64_t> value = node.value_exact<int64_t>();
  if (!value || *value < static_cast<int64_t>(low) || *value > static_cast<int64_t>(high)) {
    throw TerminalsError(where + ": " + field + " takes a whole number " + std::to_string(low) +
                         ".." + std::to_string(high));
  }
  return static_cast<T>(*value);
}

std::string Text(const toml::node& node, const std::string& where, const std::string& field) {
  const std::optional<std::string> value = node.value_exact<std::string>();
  if (!value || value->empty()) {
    throw TerminalsError(where + ": " + field + " takes a non-empty text");
  }
  return *value;
}

// A group name, or a list of them.
std::vector<std::string> Groups(const toml::node& node, const std::string& where) {
  const std::string takes = where + ": groups takes a non-empty text or a list of them";
  if (node.is_string()) return {Text(node, where, "groups")};
  const toml::array* list = node.as_array();
  if (list == nullptr) throw TerminalsError(takes);
  std::vector<std::string> groups;
  for (const toml::node& item : *list) {
    const std::optional<std::string> group = item.value_exact<std::string>();
    if (!group || group->empty()) throw TerminalsError(takes);
    groups.push_back(*group);
  }
  return groups;
}

toml::table ParseFile(const std::filesystem::path& file, const std::string& missing_prefix) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(file, missing)) {
    throw TerminalsError(missing_prefix + "there is no file of terminals " + file.string() +
                         " (each terminal a [name] table with tcp, serial or relay)");
  }
  try {
    return toml::parse_file(file.string());
  } catch (const toml::parse_error& error) {
    throw TerminalsError(Where(file, error.source()) + ": " + std::string(error.description()));
  }
}

NamedTerminal TerminalOf(const std::filesystem::path& file, const std::string& name,
                         const toml::table& entry) {
  NamedTerminal terminal;
  const std::string where = Where(file, entry.source());
  for (const auto& [key, value] : entry) {
    const std::string field(key.str());
    const std::string at = Where(file, value.source());
    if (field == "tcp") {
      terminal.tcp = Text(value, at, field);
    } else if (field == "serial") {
      terminal.serial = Integer<int32_t>(value, at, field, 0, std::numeric_limits<int32_t>::max());
    } else if (field == "serial-path") {
      terminal.serial_path = Text(value, at, field);
    } else if (field == "baud") {
      terminal.baud = Integer<uint32_t>(value, at, field, 50, 4000000);
    } else if (field == "relay") {
      terminal.relay = Text(value, at, field);
    } else if (field == "device-id") {
      terminal.device_id = Text(value, at, field);
    } else if (field == "key") {
      terminal.key = Integer<uint32_t>(value, at, field, 0, std::numeric_limits<uint32_t>::max());
    } else if (field == "machine") {
      terminal.machine = Integer<int32_t>(value, at, field, 1, std::numeric_limits<int32_t>::max());
    } else if (field == "line") {
      terminal.line = Text(value, at, field);
    } else if (field == "groups") {
      terminal.groups = Groups(value, at);
    } else {
      throw TerminalsError(
          at + ": terminal '" + name + "' has an unknown field '" + field +
          "' (known: tcp, serial, serial-path, baud, relay, device-id, key, machine, line, "
          "groups)");
    }
  }
  const bool serial = terminal.serial.has_value() || !terminal.serial_path.empty();
  const int links = int{terminal.tcp.has_value()} + int{serial} + int{terminal.relay.has_value()};
  if (links != 1) {
    throw TerminalsError(where + ": terminal '" + name +
                         "' must name exactly one link: tcp, serial (or serial-path) or relay");
  }
  if (terminal.relay && terminal.device_id.empty()) {
    throw TerminalsError(where + ": terminal '" + name + "' names a relay but no device-id");
  }
  return terminal;
}

}  // namespace

std::filesystem::path DefaultTerminalsFile() {
#ifdef _WIN32
  const std::filesystem::path folder = Environment("APPDATA");
#else
  std::filesystem::path folder = Environment("XDG_CONFIG_HOME");
  if (folder.empty() && !Environment("HOME").empty()) {
    folder = std::filesystem::path(Environment("HOME")) / ".config";
  }
#endif
  return folder / "tolva" / "terminals.toml";
}

std::vector<std::pair<std::string, NamedTerminal>> ReadTerminals(
    const std::filesystem::path& file) {
  const toml::table terminals = ParseFile(file, "");
  // toml++ keeps a table's keys sorted; the file's order is where each
  // terminal's table begins.
  std::vector<std::pair<toml::source_position, std::pair<std::string, NamedTerminal>>> placed;
  for (const auto& [key, value] : terminals) {
    const std::string name(key.str());
    const toml::table* entry = value.as_table();
    if (entry == nullptr) {
      throw TerminalsError(Where(file, value.source()) + ": '" + name + "' is not a terminal ([" +
                           name + "] table)");
    }
    placed.push_back({value.source().begin, {name, TerminalOf(file, name, *entry)}});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return a.first.line != b.first.line ? a.first.line < b.first.line
                                        : a.first.column < b.first.column;
  });
  std::vector<std::pair<std::string, NamedTerminal>> all;
  for (auto& entry : placed) all.push_back(std::move(entry.second));
  return all;
}

std::vector<std::pair<std::string, NamedTerminal>> InGroups(
    const std::filesystem::path& file,
    const std::vector<std::pair<std::string, NamedTerminal>>& terminals,
    const std::vector<std::string>& groups) {
  std::vector<std::pair<std::string, NamedTerminal>> chosen;
  for (const auto& entry : terminals) {
    const auto& in = entry.second.groups;
    if (std::any_of(in.begin(), in.end(), [&](const std::string& group) {
          return std::find(groups.begin(), groups.end(), group) != groups.end();
        })) {
      chosen.push_back(entry);
    }
  }
  for (const std::string& group : groups) {
    const bool used = std::any_of(chosen.begin(), chosen.end(), [&](const auto& entry) {
      const auto& in = entry.second.groups;
      return std::find(in.begin(), in.end(), group) != in.end();
    });
    if (used) continue;
    std::set<std::string> known;
    for (const auto& entry : terminals)
      known.insert(entry.second.groups.begin(), entry.second.groups.end());
    std::string names;
    for (const std::string& name : known) names += (names.empty() ? "" : ", ") + name;
    throw TerminalsError(
        "no terminal of " + file.string() + " is in the group '" + group + "'" +
        (names.empty() ? std::string(" (it names no groups)") : " (its groups: " + names + ")"));
  }
  return chosen;
}

NamedTerminal LookUpTerminal(const std::filesystem::path& file, const std::string& name) {
  const toml::table terminals = ParseFile(file, "no terminal named '" + name + "': ");
  const toml::table* entry = terminals[name].as_table();
  if (entry == nullptr) {
    std::string known;
    for (const auto& [key, value] : terminals) {
      if (value.is_table()) known += (known.empty() ? "" : ", ") + std::string(key.str());
    }
    throw TerminalsError(
        "no terminal named '" + name + "' in " + file.string() +
        (known.empty() ? std::string(" (it names none)") : " (it names " + known + ")"));
  }
  return TerminalOf(file, name, *entry);
}

}  // namespace tolva_terminals
