// Handing out the record at a log list's cursor, one per get.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva::logs {

// The record at the list's cursor for a get by machine, advancing the
// cursor; null with LastError 4 when the list was read for another machine,
// 6 when every record has been handed out. Selects the machine as a get
// does, but sends nothing.
const uint8_t* TakeNextRecord(MachineContext& context, LogList& list, int32_t machine,
                              uint32_t record_size);

}  // namespace tolva::logs
