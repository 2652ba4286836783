#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva {

// Applies the identification table to the reply value of command 0x52,
// setting DeviceType and DeviceVersion (unchanged when no row matches).
void ApplyIdentification(MachineContext& context, uint32_t code);

// Asks the freshly opened terminal for its identification code. 1 when the
// reply arrived; 0 with LastError 2 or 3 otherwise.
int32_t IdentifyDevice(MachineContext& context);

// Writes "TOLVA: type = %d, version = %x" to the debug output.
void WriteTypeDebugLine(const MachineContext& context);

}  // namespace tolva
