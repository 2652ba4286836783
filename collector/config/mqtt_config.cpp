#include "config/mqtt_config.h"

#include <charconv>
#include <fstream>

#include "config/service_config.h"

namespace tolva_collect {

std::optional<MqttConfig> ParseMqttUrl(const std::string& url) {
  constexpr std::string_view kScheme = "mqtt://";
  if (url.rfind(kScheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty() || rest.find_first_of("@/?#") != std::string::npos) return std::nullopt;
  MqttConfig config;
  std::string port;
  if (rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close == 1) return std::nullopt;
    config.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
    if (!after.empty() && port.empty()) return std::nullopt;
  } else {
    const size_t colon = rest.find(':');
    config.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    if (config.host.empty()) return std::nullopt;
  }
  if (!port.empty()) {
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535) {
      return std::nullopt;
    }
    config.port = number;
  }
  return config;
}

std::string ReadMqttPassword(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) {
    throw ConfigError("the MQTT password file " + file.string() + " cannot be read");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace tolva_collect
