// The list of enrolled credentials, read whole into the bulk record area and
// handed out one record per get.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva::enroll {

// 1 when the list was read, also when empty (LastError 6 then).
int32_t ReadUserIdList(MachineContext& context, int32_t machine);

struct UserIdEntry {
  int32_t EnrollNumber;
  int32_t Number;  // the record's second number, or the machine number
  int32_t FirstAttribute;
  int32_t SecondAttribute;
  int32_t Status;
};

// The entry at the cursor, advancing it; false with LastError 4 when the
// list was read for another machine, 6 when every entry has been handed out.
bool TakeUserIdEntry(MachineContext& context, int32_t machine, UserIdEntry& entry);

}  // namespace tolva::enroll
