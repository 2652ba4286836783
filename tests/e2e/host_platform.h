// What the end-to-end tests reach on the host's side in each platform's own
// way: host_platform_linux.cpp and host_platform_windows.cpp.
#pragma once

#include "e2e/fixture.h"

namespace e2e {

// The transport's operations: by name on Linux, by ordinal from the
// TVLINK64.dll the library loaded on Windows.
TransportCalls LoadTransportCalls();

}  // namespace e2e
