/*
 * Gives the highest enroll number a terminal takes, from its DeviceType alone: 99999999 for the
 * listed families and 65535 for the rest, so an unlisted family gets the smaller limit.
 */
#include "enroll_number_limit.h"

#include <algorithm>
#include <array>

namespace tolva {
namespace {

constexpr std::array<int32_t, 7> kLongEnrollNumberFamilies{2, 3, 4, 7, 8, 10, 11};
constexpr uint32_t kLongEnrollNumberLimit = 99999999;
constexpr uint32_t kShortEnrollNumberLimit = 65535;

}  // namespace

uint32_t EnrollNumberLimit(const MachineContext& context) {
  const bool long_numbers =
      std::find(kLongEnrollNumberFamilies.begin(), kLongEnrollNumberFamilies.end(),
                context.DeviceType) != kLongEnrollNumberFamilies.end();
  return long_numbers ? kLongEnrollNumberLimit : kShortEnrollNumberLimit;
}

}  // namespace tolva
