// The transport's one packet trace hook, which the host's own hook
// (_SetTranseiveCallback) and the library's link hooks share. While nothing
// of the library's wants packets, the host's values pass to the transport
// unchanged, as they always have; while something does, the library holds
// the transport's hook and hands every packet to it and, filtered by the
// host's flags as the transport would filter them, to the host's hook.
#pragma once

#include <cstdint>

namespace tolva::transport {

// What the library's side is handed: a packet as the transport reports it
// (direction, kind and bytes of docs/transport.md), on the thread doing the
// I/O.
using PacketSink = void (*)(int32_t direction, int32_t kind, uint32_t bytes);

// _SetTranseiveCallback's work: the host's hook, its context, flags and the
// reserved value. Returns the transport's result while no sink is set;
// otherwise 1, or 0 for values the transport refuses (the hook stays).
int32_t SetHostTrace(intptr_t hook, intptr_t context, intptr_t flags, intptr_t reserved);

// Hands packets to sink from now on (null: to the host's hook alone again).
// False, with nothing changed, when the transport refuses the hook.
bool RoutePacketsTo(PacketSink sink);

}  // namespace tolva::transport
