// The process-wide packet trace hook of tvlink_set_callback.
#pragma once

#include <tvlink.h>

#include <cstdint>

#include "wire/packet_channel.h"

namespace tvlink {

// False for an invalid flags or reserved value.
bool InstallTrace(tvlink_trace_fn fn, intptr_t context, intptr_t flags, intptr_t reserved);
// Reports one packet to the hook, if installed and the flags want it.
void TracePacket(Direction direction, const PacketHeader& header);

}  // namespace tvlink
