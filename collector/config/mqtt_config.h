// Where tolvad publishes its records and events (docs/tolvad.md):
//
//   mqtt = "mqtt://broker.example:1883"        # host and port (1883 by default)
//   mqtt_user = "tolvad"                       # optional
//   mqtt_password_file = "/etc/tolva/mqtt.pw"  # its first line; never in the URL
//   mqtt_client_id = "collector-a"             # default: the collector's name
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolva_collect {

struct MqttConfig {
  std::string host;  // empty: nothing is published
  int port = 1883;
  std::string user;
  std::filesystem::path password_file;
  std::string client_id;

  bool Publishing() const { return !host.empty(); }
};

// "mqtt://HOST[:PORT]" (HOST a name, an IPv4 address or [IPv6]) into host
// and port; none when the text is not such a URL. A user or password in
// the URL is refused: they have keys of their own, so that no secret sits
// in a text that is printed.
std::optional<MqttConfig> ParseMqttUrl(const std::string& url);

// The password file's first line, without its line end. Throws ConfigError
// naming the file (never its content).
std::string ReadMqttPassword(const std::filesystem::path& file);

}  // namespace tolva_collect
