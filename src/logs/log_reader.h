// Reading a log from the terminal into the bulk record area: the new-only
// capable form, the read-all form and the position form, for the general
// and the super log. Each read is one exchange; the records land in the
// area as they arrive, with no copy.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva::logs {

enum class LogKind : uint8_t { General, Super };

// Asks for the total and the read position, then for every record or, when
// new_only, for those not yet delivered. 1 with LastError 6 when there is
// nothing to read.
int32_t ReadLog(MachineContext& context, int32_t machine, LogKind kind, bool new_only);

// Asks for the total, then for every record.
int32_t ReadWholeLog(MachineContext& context, int32_t machine, LogKind kind);

// Asks for the records the two position values select; the values pass
// through to the terminal unchanged.
int32_t ReadLogFromPosition(MachineContext& context, int32_t machine, LogKind kind, int32_t first,
                            int32_t second);

}  // namespace tolva::logs
