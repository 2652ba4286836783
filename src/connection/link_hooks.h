// The hosts' link hooks, one per machine number (TolvaSetLinkHook): the
// packets the transport reports on a thread go to the hook of the machine
// whose link that thread works on, as TOLVA_LINK_* events. While any hook is
// set the library holds the transport's trace hook (connection/link_trace.h).
#pragma once

#include <tolva.h>

#include <cstdint>

namespace tolva {

// Sets machine's hook, or removes it (null hook). When it returns, the old
// hook is not running on another thread and is not called again. False when
// memory runs out or the transport refuses its trace hook: the old hook
// stays.
bool SetLinkHook(int32_t machine, TolvaLinkHook hook, intptr_t context);

}  // namespace tolva
