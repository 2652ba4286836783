// Reading, writing and deleting one credential of one user: the exchanges
// behind _GetEnrollData, _SetEnrollData and _DeleteEnrollData and their raw
// twins, driven by the slot table.
#pragma once

#include <cstdint>

#include "enroll/host_data.h"
#include "frame/machine_context.h"

namespace tolva::enroll {

// The privilege the terminal answers goes to *privilege; templates and the
// large record to data, the 32-bit slots to *value.
int32_t ReadCredential(MachineContext& context, int32_t machine, int32_t enroll_number,
                       int32_t backup_number, int32_t* privilege, HostData& data, int32_t* value);

// Backup numbers 20..37 name slots 0..17 (for templates with bit 0 of the
// sub-code cleared).
int32_t WriteCredential(MachineContext& context, int32_t machine, int32_t enroll_number,
                        int32_t backup_number, int32_t privilege, const HostData& data,
                        int32_t value);

int32_t DeleteCredential(MachineContext& context, int32_t machine, int32_t enroll_number,
                         int32_t backup_number);

}  // namespace tolva::enroll
