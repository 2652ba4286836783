// The seven long settings: a packed block on the wire, an array of 32-bit
// integers in host memory.
//
//   kind  wire block                     host array
//   1, 2  4 bytes: a packed time, year 0  month, day, hour, minute
//   3     400 period words, 50 groups     400 x (start h, start m, end h, end m[, extra])
//   4, 5  10 period words                 10 x (extra, start h, start m, end h, end m)
//   6     256 day words                   256 x (month, day, value)
//   7     10 flag bytes                   10 x 5 flags
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/machine_context.h"

namespace tolva {

inline constexpr uint32_t kLongSettingKindCount = 7;
inline constexpr size_t kMaxLongSettingBlock = 1600;

// What a family does with the long settings beyond their layout.
struct LongSettingFamily {
  bool FiveFieldPeriods;     // kind 3 carries the extra value in groups 0-9
  bool OrderedPeriods;       // kind 3: a period with both ends set starts before it ends
  bool OrderedExtraPeriods;  // kind 5: a period with both ends set does not end before it starts
};

LongSettingFamily LongSettingFamilyOf(const MachineContext& context);

// 0 for a kind outside 1..7.
size_t LongSettingBlockSize(uint32_t kind);

// Whether February 29 is a valid day in the dates of kinds 1, 2 and 6.
struct LongSettingCalendar {
  bool LeapYear;
};

// Checks the host array and packs it into block. False, with block in an
// unspecified state, when any entry is out of range.
bool EncodeLongSetting(uint32_t kind, const LongSettingFamily& family,
                       const LongSettingCalendar& calendar, const int32_t* host, uint8_t* block);
void DecodeLongSetting(uint32_t kind, const LongSettingFamily& family, const uint8_t* block,
                       int32_t* host);

}  // namespace tolva
