// Settings are environment variables, read when an operation needs them
// (docs/transport.md lists every one).
#pragma once

#include <chrono>
#include <string>

namespace tvlink {

std::string Setting(const char* name, const std::string& fallback = {});
// A positive number of milliseconds, or the fallback when unset or invalid.
std::chrono::milliseconds SettingMs(const char* name, std::chrono::milliseconds fallback);

// Connecting plus opening the link (hello and key check).
std::chrono::milliseconds OpenTimeout();
// Data and block sends, which take no time-out of their own.
std::chrono::milliseconds SendTimeout();
// What a receive waits when its caller gave 0 or less.
inline constexpr std::chrono::milliseconds kDefaultReceiveTimeout{5000};

// TVLINK_ALLOW_KEYLESS=1: a host with a key takes a terminal that has none
// (in clear) instead of failing the open.
bool AllowKeyless();

// The device path of serial port n (n >= 1) by TOLVA_SERIAL_PATTERN.
std::string SerialPath(int port);
uint32_t SerialBaud();

}  // namespace tvlink
