/*
 * Reads settings from environment variables at each call, so a later change takes effect without a
 * restart. Typed readers build on Setting, which treats an empty variable as unset.
 */
#include "host/settings.h"

#include <cstdlib>

#include "link/serial_link.h"

namespace tvlink {

std::string Setting(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::chrono::milliseconds SettingMs(const char* name, std::chrono::milliseconds fallback) {
  const std::string text = Setting(name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  // Trailing text voids the value: "250" gives 250 ms, but "250ms" leaves end at the "m" and
  // yields the fallback.
  const long long ms = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || ms <= 0) return fallback;
  return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds OpenTimeout() {
  return SettingMs("TVLINK_OPEN_TIMEOUT_MS", std::chrono::milliseconds(5000));
}

std::chrono::milliseconds SendTimeout() {
  return SettingMs("TVLINK_SEND_TIMEOUT_MS", std::chrono::milliseconds(10000));
}

bool AllowKeyless() { return Setting("TVLINK_ALLOW_KEYLESS") == "1"; }

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the pattern cannot
  // loop for ever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string SerialPath(int port) {
  std::string path = Setting("TOLVA_SERIAL_PATTERN", kDefaultSerialPattern);
  // Port 3 turns "{n-1}" into 2 and "{n}" into 3.
  ReplaceAll(path, "{n-1}", std::to_string(port - 1));
  ReplaceAll(path, "{n}", std::to_string(port));
  return path;
}

uint32_t SerialBaud() {
  const std::string text = Setting("TVLINK_SERIAL_BAUD");
  // Text without a leading number parses as 0 and so gets the default.
  const unsigned long baud = text.empty() ? 0 : std::strtoul(text.c_str(), nullptr, 10);
  return baud ? static_cast<uint32_t>(baud) : 115200;
}

}  // namespace tvlink
