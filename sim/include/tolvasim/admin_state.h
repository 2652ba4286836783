// What a terminal keeps for its administration commands: settings, the
// clock, the door, bells, long settings, its identity texts, and the users
// and credentials that its status values count and its clearing commands
// erase (the logs they count and erase are in sim/handlers/logs/log_state.h).
#pragma once

#include <tolvasim/user_store.h>

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolvasim {

inline constexpr int kSettingCount = 24;
inline constexpr int kStatusCount = 13;
inline constexpr int kLongSettingCount = 7;
inline constexpr int kMaxBellRecords = 24;

// The terminal clock: it shows `shown` at the wall-clock second `set_at`
// (Unix time) and runs on from there, also while the simulator is stopped,
// as a terminal's battery-backed clock does.
struct DeviceClock {
  uint32_t shown = 0;  // seconds since 2000-01-01 00:00:00, terminal local time
  int64_t set_at = 0;
};

struct DeviceSection {
  // 0 or 1: the product line; with the family it decides the bell variant.
  int line = 0;
  bool enabled = true;
  std::string serial_number = "TLV0000000001";
  std::string product_code = "TOLVA-SIM";
  uint32_t backup_number = 10;
  uint32_t door = 1;
  std::array<uint32_t, kSettingCount> settings{};  // kinds 1..24
  DeviceClock clock;
  // Wire records, four bytes each, of the family's bell variant; only the
  // variant's first records are used.
  uint32_t bell_parameter = 0;
  std::array<std::array<uint8_t, 4>, kMaxBellRecords> bells{};
  // Kinds 1..7 as their wire blocks.
  std::array<std::vector<uint8_t>, kLongSettingCount> long_settings;
  // What the terminal has room for: a write that would go beyond is refused
  // with reply value 3, and the free-place status values count down from these.
  uint32_t user_capacity = 50000;
  uint32_t fingerprint_capacity = 10000;

  DeviceSection();  // the factory state; the clock shows the host's local time
};

void to_json(nlohmann::json& json, const DeviceSection& section);
void from_json(const nlohmann::json& json, DeviceSection& section);

// The wire size of long setting kind 1..7; 0 for another kind.
size_t LongSettingBytes(uint32_t kind);

// The terminal's calendar: every year divisible by 4 is a leap year.
uint32_t TerminalSeconds(int year, int month, int day, int hour, int minute, int second);
// What the clock shows now.
uint32_t ClockNow(const DeviceClock& clock);
void SetClock(DeviceClock& clock, uint32_t shown);

}  // namespace tolvasim
