// The bulk record area as the log lists use it: what fits, who owns it, and
// handing out the record at a list's cursor.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva::logs {

// True when count records of record_size bytes fit in the area. Counts come
// from the terminal, so the product is formed without overflow.
constexpr bool FitsBulkArea(uint64_t count, uint32_t record_size) {
  return count <= kBulkAreaSize / record_size;
}

// A reader is about to overwrite the area: every list that claimed records
// in it (both logs and the user ids) now holds none, so that no get decodes
// bytes that another read, or a read that failed half-way, left behind.
void ClaimBulkArea(MachineContext& context);

// The record at the list's cursor for a get by machine, advancing the
// cursor; null with LastError 4 when the list was read for another machine,
// 6 when every record has been handed out. Selects the machine as a get
// does, but sends nothing.
const uint8_t* TakeNextRecord(MachineContext& context, LogList& list, int32_t machine,
                              uint32_t record_size);

}  // namespace tolva::logs
