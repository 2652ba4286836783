/*
 * Zeroes the count and cursor of three lists; the area's bytes stay untouched.
 */
#include "terminal/bulk_area.h"

namespace tolva {

void ClaimBulkArea(MachineContext& context) {
  context.GeneralLog.Count = context.GeneralLog.Cursor = 0;
  context.SuperLog.Count = context.SuperLog.Cursor = 0;
  context.UserIds.Count = context.UserIds.Cursor = 0;
}

}  // namespace tolva
