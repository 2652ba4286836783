// A switch for the torture tests: asked before each BSTR and SAFEARRAY the
// library has the system's services allocate, so that a test can make any
// one of them fail as running out of memory would.
#pragma once

namespace tolva::platform {

// Returns false to fail the allocation about to be made.
using AllocationGate = bool (*)();

// Null, the default: every allocation goes ahead without asking.
void SetAllocationGate(AllocationGate gate);

bool AllocationAllowed();

}  // namespace tolva::platform
