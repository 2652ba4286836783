// How a terminal sends its list of enrolled credentials, by family and
// version, and what each record holds: tables the list's read and get use.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/machine_context.h"

namespace tolva::enroll {

struct UserRecordForm {
  uint32_t Width;  // bytes per record
  // Offset of the second 32-bit number; none: the get hands out the
  // machine number instead.
  std::optional<uint32_t> SecondNumberAt;
  uint32_t FirstAttributeAt;  // then the second attribute, then the status byte
  uint32_t Batches;           // the records arrive in this many replies and blocks
};

const UserRecordForm& UserRecordFormOf(const MachineContext& context);

// The status value a get hands out for a record's status byte.
int32_t UserStatusValue(uint8_t status_byte);

}  // namespace tolva::enroll
