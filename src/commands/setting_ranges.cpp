/*
 * Decides whether a value may be used for a setting kind by looking the kind up in a constant
 * table. Unknown kinds are rejected first; then the row's rule applies an unsigned range, no
 * restriction, or a test of the lowest byte. The table never changes, so calls share no mutable
 * state and may come in any order.
 */
#include "commands/setting_ranges.h"

#include <array>

namespace tolva {
namespace {

enum class Rule : uint8_t {
  Range,          // low..high
  Any,            // every 32-bit value
  LowByteNot255,  // four separate bytes; only the lowest is restricted
};

struct SettingRange {
  Rule rule;
  // Both bounds are inclusive and are read only under Range; rows with another rule leave them 0.
  uint32_t low;
  uint32_t high;
};

constexpr SettingRange R(uint32_t low, uint32_t high) { return {Rule::Range, low, high}; }

// Indexed by kind - 1.
constexpr std::array<SettingRange, kSettingKindCount> kSettingRanges{{
    R(1, 10),                     // 1
    R(1, 65535),                  // 2
    R(0, 300),                    // 3
    R(0, 9999),                   // 4
    R(0, 16),                     // 5
    R(0, 1500),                   // 6
    R(0, 255),                    // 7
    R(0, 255),                    // 8
    R(3, 7),                      // 9
    R(0, 2),                      // 10
    R(0, 1),                      // 11
    R(0, 1),                      // 12
    R(0, 15),                     // 13
    R(0, 2),                      // 14
    R(0, 2),                      // 15
    R(0, 255),                    // 16
    R(0, 2),                      // 17
    R(0, 9999),                   // 18
    R(0, 3),                      // 19
    {Rule::Any, 0, 0},            // 20
    R(0, 1),                      // 21
    R(0, 5),                      // 22
    {Rule::LowByteNot255, 0, 0},  // 23
    R(0, 2),                      // 24
}};

}  // namespace

bool SettingValueValid(uint32_t kind, uint32_t value) {
  // Guards the index below: kind 0 would wrap to 4294967295, and 25 would read one past the last
  // row.
  if (kind < 1 || kind > kSettingKindCount) return false;
  const SettingRange& range = kSettingRanges[kind - 1];
  switch (range.rule) {
    case Rule::Range:
      return value >= range.low && value <= range.high;
    case Rule::Any:
      return true;
    case Rule::LowByteNot255:
      // 0x12FF is refused because its lowest byte is 255; 0xFF12 passes.
      return (value & 0xFF) != 0xFF;
  }
  return false;
}

}  // namespace tolva
