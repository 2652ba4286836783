// The bulk record area of a machine (MachineContext::BulkArea): the general
// log, the super log and the user-id list all land in it, and whichever was
// read last owns it. Every reader that fills it asks first whether the
// records fit, then claims it.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva {

// True when count records of record_size bytes fit in the area. Counts come
// from the terminal, so the product is formed without overflow.
constexpr bool FitsBulkArea(uint64_t count, uint32_t record_size) {
  return count <= kBulkAreaSize / record_size;
}

// A reader is about to overwrite the area: every list that claimed records
// in it (both logs and the user ids) now holds none, so that no get decodes
// bytes that another read, or a read that failed half-way, left behind.
void ClaimBulkArea(MachineContext& context);

}  // namespace tolva
