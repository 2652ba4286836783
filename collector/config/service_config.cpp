#include "config/service_config.h"

#include <tolva_terminals.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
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

// A token shorter than this is guessed too soon.
constexpr size_t kShortestToken = 16;

std::string CheckedToken(const std::string& token, const std::string& where, const char* key) {
  const bool printable =
      std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
  if (token.size() < kShortestToken || !printable) {
    throw ConfigError(where + ": " + key + " takes a token of " + std::to_string(kShortestToken) +
                      " printable characters at least, without spaces");
  }
  return token;
}

// The token file's first line. It must be the service's alone: a token
// others can read lets them change what the service collects.
std::string TokenFromFile(const std::filesystem::path& config, const toml::node& value) {
  const std::filesystem::path file = Beside(config, TextOf(config, value, "api_token_file"));
  const std::string where = Where(config, value);
#ifndef _WIN32
  struct stat about {};
  if (::stat(file.c_str(), &about) != 0 || !S_ISREG(about.st_mode)) {
    throw ConfigError(where + ": api_token_file: there is no file " + file.string());
  }
  if ((about.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw ConfigError(where + ": api_token_file: " + file.string() +
                      " may be read by others than its owner (chmod 600 it)");
  }
#endif
  std::ifstream in(file);
  std::string token;
  if (!in || !std::getline(in, token)) {
    throw ConfigError(where + ": api_token_file: " + file.string() + " could not be read");
  }
  while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
  return CheckedToken(token, where + ": api_token_file " + file.string(), "its first line");
}

// HOST:PORT with an IPv4 address or a bracketed IPv6 one, port 0..65535.
std::string CheckedListen(const std::string& text, const std::string& where) {
  const std::string takes = where +
                            ": http_listen takes \"ADDRESS:PORT\" (an IPv4 address or [IPv6], port "
                            "0..65535), or \"\" for no API";
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    throw ConfigError(takes);
  const std::string host = text.substr(0, colon), port = text.substr(colon + 1);
  if (port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::stoi(port) > 65535) {
    throw ConfigError(takes);
  }
  unsigned a = 0, b = 0, c = 0, d = 0;
  char tail = 0;
  const bool ipv4 = std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 &&
                    a < 256 && b < 256 && c < 256 && d < 256;
  const bool ipv6 = host.size() > 2 && host.front() == '[' && host.back() == ']' &&
                    host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
  if (!ipv4 && !ipv6) throw ConfigError(takes);
  return text;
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
  MqttConfig mqtt;  // the keys come in any order: put together after
  config.database = DefaultDatabaseUrl();
  config.terminals = tolva_terminals::DefaultTerminalsFile();
  std::vector<std::string> token_keys;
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
    } else if (name == "mqtt") {
      const std::optional<MqttConfig> broker = ParseMqttUrl(TextOf(file, value, "mqtt"));
      if (!broker) {
        throw ConfigError(Where(file, value) +
                          ": mqtt takes mqtt://HOST[:PORT] (a user and password have keys of "
                          "their own: mqtt_user, mqtt_password_file)");
      }
      mqtt.host = broker->host;
      mqtt.port = broker->port;
    } else if (name == "mqtt_user") {
      mqtt.user = TextOf(file, value, "mqtt_user");
    } else if (name == "mqtt_password_file") {
      mqtt.password_file = Beside(file, TextOf(file, value, "mqtt_password_file"));
      ReadMqttPassword(mqtt.password_file);  // readable now rather than at the first connect
    } else if (name == "mqtt_client_id") {
      mqtt.client_id = TextOf(file, value, "mqtt_client_id");
    } else if (name == "http_listen") {
      const std::optional<std::string> listen = value.value_exact<std::string>();
      // Not a text: the check's words say what it takes.
      config.http_listen =
          listen && listen->empty() ? "" : CheckedListen(listen.value_or(""), Where(file, value));
    } else if (name == "api_token") {
      config.api_token =
          CheckedToken(TextOf(file, value, "api_token"), Where(file, value), "api_token");
      token_keys.push_back(Where(file, value));
    } else if (name == "api_token_file") {
      config.api_token = TokenFromFile(file, value);
      token_keys.push_back(Where(file, value));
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
      throw ConfigError(Where(file, value) + ": unknown key '" + name +
                        "' (known: database, terminals, interval, logs, concurrency, collector, "
                        "lease, events_port, events_sender, groups, move_read_marks, users_groups, "
                        "mqtt, mqtt_user, mqtt_password_file, mqtt_client_id, http_listen, "
                        "api_token, api_token_file)");
    }
  }
  if (token_keys.size() > 1) {
    throw ConfigError(token_keys.back() + ": give api_token or api_token_file, not both");
  }
  if (config.collector.empty()) config.collector = DefaultCollectorName();
  if (!mqtt.Publishing() &&
      (!mqtt.user.empty() || !mqtt.password_file.empty() || !mqtt.client_id.empty())) {
    throw ConfigError(file.string() +
                      ": mqtt_user, mqtt_password_file and mqtt_client_id need mqtt");
  }
  if (mqtt.client_id.empty()) mqtt.client_id = config.collector;
  config.mqtt = mqtt;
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
