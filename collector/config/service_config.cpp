#include "config/service_config.h"

#include <tolva_terminals.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tolva_collect {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string Where(const std::filesystem::path& file, const toml::node& node) {
  return file.string() + ":" + std::to_string(node.source().begin.line);
}

std::string TextOf(const std::filesystem::path& file, const toml::node& node, const char* key) {
  const std::optional<std::string> text = node.value_exact<std::string>();
  if (!text || text->empty()) throw ConfigError(Where(file, node) + ": " + key + " takes a text");
  return *text;
}

int64_t WholeNumber(const std::filesystem::path& file, const toml::node& node, const char* key,
                    int64_t low, int64_t high) {
  const std::optional<int64_t> value = node.value_exact<int64_t>();
  if (!value || *value < low || *value > high) {
    throw ConfigError(Where(file, node) + ": " + key + " takes a whole number " +
                      std::to_string(low) + ".." + std::to_string(high));
  }
  return *value;
}

// A path of the file, taken from the file's folder when it is relative.
std::filesystem::path Beside(const std::filesystem::path& file, const std::string& path) {
  const std::filesystem::path given(path);
  return given.is_absolute() ? given : file.parent_path() / given;
}

}  // namespace

std::string DefaultCollectorName() {
  char host[256] = "collector";
#ifndef _WIN32
  if (gethostname(host, sizeof host) != 0) std::snprintf(host, sizeof host, "collector");
  host[sizeof host - 1] = '\0';
  return std::string(host) + ":" + std::to_string(getpid());
#else
  return std::string(host) + ":" + std::to_string(_getpid());
#endif
}

std::string DefaultDatabaseUrl() {
#ifdef _WIN32
  const std::filesystem::path folder = std::filesystem::path(Environment("LOCALAPPDATA")) / "tolva";
#else
  std::filesystem::path folder = Environment("XDG_DATA_HOME");
  if (folder.empty()) folder = std::filesystem::path(Environment("HOME")) / ".local" / "share";
  folder /= "tolva";
#endif
  return "sqlite:" + (folder / "tolvad.sqlite").string();
}

ServiceConfig ReadServiceConfig(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(file, missing)) {
    throw ConfigError("there is no configuration file " + file.string());
  }
  toml::table table;
  try {
    table = toml::parse_file(file.string());
  } catch (const toml::parse_error& error) {
    throw ConfigError(file.string() + ":" + std::to_string(error.source().begin.line) + ": " +
                      std::string(error.description()));
  }
  ServiceConfig config;
  config.database = DefaultDatabaseUrl();
  config.terminals = tolva_terminals::DefaultTerminalsFile();
  for (const auto& [key, value] : table) {
    const std::string name(key.str());
    if (name == "database") {
      std::string url = TextOf(file, value, "database");
      // A relative SQLite file is the configuration's neighbour.
      if (url.rfind("sqlite:", 0) == 0) url = "sqlite:" + Beside(file, url.substr(7)).string();
      config.database = url;
    } else if (name == "terminals") {
      config.terminals = Beside(file, TextOf(file, value, "terminals"));
    } else if (name == "interval") {
      config.interval = std::chrono::seconds(WholeNumber(file, value, "interval", 1, 86400));
    } else if (name == "collector") {
      config.collector = TextOf(file, value, "collector");
    } else if (name == "lease") {
      config.lease = std::chrono::seconds(WholeNumber(file, value, "lease", 2, 86400));
    } else if (name == "events_port") {
      config.events_port = static_cast<uint16_t>(WholeNumber(file, value, "events_port", 0, 65535));
    } else if (name == "events_sender") {
      const std::string text = TextOf(file, value, "events_sender");
      unsigned a = 0, b = 0, c = 0, d = 0;
      char tail = 0;
      if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 ||
          b > 255 || c > 255 || d > 255) {
        throw ConfigError(Where(file, value) + ": events_sender takes a dotted IPv4 address");
      }
      config.events_sender = a << 24 | b << 16 | c << 8 | d;
    } else if (name == "groups" || name == "users_groups") {
      const std::string takes =
          Where(file, value) + ": " + name + " takes a list of non-empty texts";
      const toml::array* list = value.as_array();
      if (list == nullptr) throw ConfigError(takes);
      for (const toml::node& item : *list) {
        const std::optional<std::string> group = item.value_exact<std::string>();
        if (!group || group->empty()) throw ConfigError(takes);
        (name == "groups" ? config.groups : config.users_groups).push_back(*group);
      }
    } else if (name == "move_read_marks") {
      const std::optional<bool> move = value.value_exact<bool>();
      if (!move) throw ConfigError(Where(file, value) + ": move_read_marks takes true or false");
      config.move_read_marks = *move;
    } else if (name == "concurrency") {
      config.concurrency = static_cast<int>(WholeNumber(file, value, "concurrency", 1, 256));
    } else if (name == "logs") {
      const std::string logs = TextOf(file, value, "logs");
      if (logs == "general") {
        config.logs = {LogKind::General};
      } else if (logs == "super") {
        config.logs = {LogKind::Super};
      } else if (logs == "both") {
        config.logs = {LogKind::General, LogKind::Super};
      } else {
        throw ConfigError(Where(file, value) + ": logs takes \"general\", \"super\" or \"both\"");
      }
    } else {
      throw ConfigError(
          Where(file, value) + ": unknown key '" + name +
          "' (known: database, terminals, interval, logs, concurrency, collector, "
          "lease, events_port, events_sender, groups, move_read_marks, users_groups)");
    }
  }
  if (config.collector.empty()) config.collector = DefaultCollectorName();
  if (config.lease.count() == 0) {
    config.lease = std::max(std::chrono::seconds(30), 3 * config.interval);
  }
  const bool sqlite = config.database.rfind("sqlite:", 0) == 0 && config.database.size() > 7;
  const bool postgres = config.database.rfind("postgresql://", 0) == 0 ||
                        config.database.rfind("postgres://", 0) == 0;
  if (!sqlite && !postgres) {
    throw ConfigError(file.string() + ": database takes sqlite:PATH or postgresql://...");
  }
  return config;
}

std::vector<std::pair<std::string, tolva_terminals::NamedTerminal>> ConfiguredTerminals(
    const ServiceConfig& config) {
  auto terminals = tolva_terminals::ReadTerminals(config.terminals);
  if (config.groups.empty()) return terminals;
  return tolva_terminals::InGroups(config.terminals, terminals, config.groups);
}

std::vector<std::pair<std::string, tolva_terminals::NamedTerminal>> UsersSyncedTerminals(
    const ServiceConfig& config) {
  if (config.users_groups.empty()) return {};
  return tolva_terminals::InGroups(
      config.terminals, tolva_terminals::ReadTerminals(config.terminals), config.users_groups);
}

}  // namespace tolva_collect
