// The process-wide frame trace hook of tvlink_set_callback.
#pragma once

#include <cstdint>

#include "tvlink.h"
#include "wire/frame_channel.h"

namespace tvlink {

// False for an invalid flags or reserved value.
bool InstallTrace(tvlink_trace_fn fn, intptr_t context, intptr_t flags, intptr_t reserved);
// Reports one frame to the hook, if installed and the flags want it.
void TraceFrame(Direction direction, const FrameHeader& header);

}  // namespace tvlink
