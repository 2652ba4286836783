/*
 * Finds a terminal's enroll number limit by trying a table of family rows from the top and taking
 * the first match.
 */
#include "terminal/enroll_number_limit.h"

#include <array>

#include "terminal/family_match.h"

namespace tolva {
namespace {

struct EnrollNumberLimitRow {
  FamilyMatch Applies;
  uint32_t Limit;
};

constexpr uint32_t kLongEnrollNumberLimit = 99999999;
constexpr uint32_t kShortEnrollNumberLimit = 65535;

// The catch-all row must stay last: placed first, it would give family 7 65535. It also guarantees
// a match, so the lookup's result is dereferenced unchecked.
constexpr std::array<EnrollNumberLimitRow, 8> kEnrollNumberLimits{{
    {FamilyMatch::Of(2), kLongEnrollNumberLimit},
    {FamilyMatch::Of(3), kLongEnrollNumberLimit},
    {FamilyMatch::Of(4), kLongEnrollNumberLimit},
    {FamilyMatch::Of(7), kLongEnrollNumberLimit},
    {FamilyMatch::Of(8), kLongEnrollNumberLimit},
    {FamilyMatch::Of(10), kLongEnrollNumberLimit},
    {FamilyMatch::Of(11), kLongEnrollNumberLimit},
    {FamilyMatch::Any(), kShortEnrollNumberLimit},
}};

}  // namespace

uint32_t EnrollNumberLimit(const MachineContext& context) {
  return FirstMatch(kEnrollNumberLimits, context)->Limit;
}

}  // namespace tolva
