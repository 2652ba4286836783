#include <tolvasim/admin_state.h>
#include <tolvasim/state.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace tolvasim {

using nlohmann::json;

namespace {

// Indexed by kind minus one: kind 3 is the 1600-byte block.
constexpr size_t kLongSettingSizes[kLongSettingCount] = {4, 4, 1600, 40, 40, 512, 10};

// What a terminal leaves the factory with: every setting at a value its
// range takes.
constexpr std::array<uint32_t, kSettingCount> kFactorySettings{1, 1, 10, 0, 0, 0, 0, 0, 3, 0, 0, 0,
                                                               0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};

int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

uint32_t HostLocalTimeShown() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, while TerminalSeconds takes the calendar year and
  // months from 1.
  return TerminalSeconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec);
}

std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

std::vector<uint8_t> FromHex(const std::string& text, size_t expected, const char* what) {
  // Checked first so that each pair read below lies inside the text: 4 bytes need exactly 8
  // characters.
  if (text.size() != 2 * expected) {
    throw std::runtime_error(std::string(what) + ": expected " + std::to_string(expected) +
                             " bytes of hexadecimal text");
  }
  std::vector<uint8_t> bytes(expected);
  for (size_t i = 0; i < expected; ++i) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1) {
      throw std::runtime_error(std::string(what) + ": not hexadecimal: " + text);
    }
    bytes[i] = static_cast<uint8_t>(value);
  }
  return bytes;
}

// Agrees with the Gregorian calendar from 1901 to 2099, the year 2000 being a leap year in both.
bool IsLeap(int year) { return year % 4 == 0; }

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

size_t LongSettingBytes(uint32_t kind) {
  return kind >= 1 && kind <= kLongSettingCount ? kLongSettingSizes[kind - 1] : 0;
}

// Seconds from the start of the year 2000 to the given moment, month and day counted from 1. For
// midnight on 1 March 2001 the years give 366 days, the months 31 + 28 and the day none, so 425 *
// 86400 = 36720000.
uint32_t TerminalSeconds(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = 0;
  for (int y = 2000; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += kMonthDays[m - 1] + (m == 2 && IsLeap(year) ? 1 : 0);
  days += day - 1;
  return static_cast<uint32_t>(((days * 24 + hour) * 60 + minute) * 60 + second);
}

uint32_t ClockNow(const DeviceClock& clock) {
  // Negative when the host's clock was set back after SetClock; the terminal's clock then stands
  // at the time shown instead of jumping by a wrapped difference. With shown 1000 and 30 seconds
  // passed the answer is 1030.
  const int64_t elapsed = WallSeconds() - clock.set_at;
  return clock.shown + static_cast<uint32_t>(elapsed > 0 ? elapsed : 0);
}

void SetClock(DeviceClock& clock, uint32_t shown) {
  clock.shown = shown;
  clock.set_at = WallSeconds();
}

DeviceSection::DeviceSection() : settings(kFactorySettings) {
  SetClock(clock, HostLocalTimeShown());
  // Every block gets its full size here, so a kind missing from a state file is still written back
  // as zeros of the right length.
  for (int kind = 1; kind <= kLongSettingCount; ++kind) {
    long_settings[kind - 1].assign(LongSettingBytes(kind), 0);
  }
}

void to_json(json& out, const DeviceSection& s) {
  json bells = json::array();
  for (const auto& record : s.bells) bells.push_back(Hex(record.data(), record.size()));
  json long_settings = json::object();
  for (int kind = 1; kind <= kLongSettingCount; ++kind) {
    const std::vector<uint8_t>& block = s.long_settings[kind - 1];
    long_settings[std::to_string(kind)] = Hex(block.data(), block.size());
  }
  out = json{{"line", s.line},
             {"enabled", s.enabled},
             {"serial_number", s.serial_number},
             {"product_code", s.product_code},
             {"backup_number", s.backup_number},
             {"door", s.door},
             {"settings", s.settings},
             {"clock", {{"shown", HexText(s.clock.shown)}, {"set_at", s.clock.set_at}}},
             {"bell_parameter", s.bell_parameter},
             {"bells", bells},
             {"long_settings", long_settings},
             {"user_capacity", s.user_capacity},
             {"fingerprint_capacity", s.fingerprint_capacity}};
}

void from_json(const json& in, DeviceSection& s) {
  s = DeviceSection{};
  if (in.contains("line")) {
    s.line = in.at("line").get<int>();
    if (s.line != 0 && s.line != 1) throw std::runtime_error("line must be 0 or 1");
  }
  if (in.contains("enabled")) s.enabled = in.at("enabled").get<bool>();
  if (in.contains("serial_number")) s.serial_number = in.at("serial_number").get<std::string>();
  if (in.contains("product_code")) s.product_code = in.at("product_code").get<std::string>();
  if (s.serial_number.size() > 32 || s.product_code.size() > 32) {
    throw std::runtime_error("serial number and product code hold at most 32 bytes");
  }
  if (in.contains("backup_number")) s.backup_number = ReadNumber(in.at("backup_number"));
  if (in.contains("door")) s.door = ReadNumber(in.at("door"));
  if (in.contains("settings")) {
    const json& settings = in.at("settings");
    if (!settings.is_array() || settings.size() != kSettingCount) {
      throw std::runtime_error("settings: expected 24 values");
    }
    for (int i = 0; i < kSettingCount; ++i) s.settings[i] = ReadNumber(settings[i]);
  }
  if (in.contains("clock")) {
    // Both halves are required: at() throws when one is missing, since a shown time means nothing
    // without the moment it was set.
    const json& clock = in.at("clock");
    s.clock.shown = ReadNumber(clock.at("shown"));
    s.clock.set_at = clock.at("set_at").get<int64_t>();
  }
  if (in.contains("bell_parameter")) s.bell_parameter = ReadNumber(in.at("bell_parameter"));
  if (in.contains("bells")) {
    const json& bells = in.at("bells");
    if (!bells.is_array() || bells.size() > kMaxBellRecords) {
      throw std::runtime_error("bells: at most 24 records");
    }
    for (size_t i = 0; i < bells.size(); ++i) {
      // Exactly four bytes, or FromHex throws; bells past the end of the list keep the fresh
      // section's value.
      const std::vector<uint8_t> record = FromHex(bells[i].get<std::string>(), 4, "bells");
      std::copy(record.begin(), record.end(), s.bells[i].begin());
    }
  }
  if (in.contains("user_capacity")) s.user_capacity = ReadNumber(in.at("user_capacity"));
  if (in.contains("fingerprint_capacity")) {
    s.fingerprint_capacity = ReadNumber(in.at("fingerprint_capacity"));
  }
  if (in.contains("long_settings")) {
    for (const auto& [key, value] : in.at("long_settings").items()) {
      const uint32_t kind = static_cast<uint32_t>(std::stoul(key));
      // The size is looked up before the index is formed: kind 0 or one above the last gives 0 and
      // throws, so kind - 1 stays inside the array. Key "3" wants 3200 hexadecimal digits.
      const size_t size = LongSettingBytes(kind);
      if (size == 0) throw std::runtime_error("long_settings: no kind " + key);
      s.long_settings[kind - 1] = FromHex(value.get<std::string>(), size, "long_settings");
    }
  }
}

}  // namespace tolvasim
