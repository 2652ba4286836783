// The values a terminal takes for each of its 24 settings.
#pragma once

#include <cstdint>

namespace tolva {

inline constexpr uint32_t kStatusKindCount = 13;
inline constexpr uint32_t kSettingKindCount = 24;

// True when kind is 1..24 and value lies in the kind's range. Values compare
// unsigned.
bool SettingValueValid(uint32_t kind, uint32_t value);

}  // namespace tolva
