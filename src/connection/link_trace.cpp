#include "connection/link_trace.h"

#include <tvlink.h>

#include <mutex>

#include "connection/tvlink_adapter.h"

namespace tolva::transport {
namespace {

constexpr intptr_t kKnownFlags = TVLINK_TRACE_SENT | TVLINK_TRACE_RECEIVED | TVLINK_TRACE_CONTROL;

struct HostTrace {
  tvlink_trace_fn hook = nullptr;
  intptr_t context = 0;
  intptr_t flags = 0;
};

struct Routing {
  HostTrace host;
  PacketSink sink = nullptr;
};

std::mutex& RoutingMutex() {
  static std::mutex mutex;
  return mutex;
}

Routing& Current() {
  static Routing routing;
  return routing;
}

bool IsExchangeKind(int32_t kind) {
  return kind >= TVLINK_PACKET_COMMAND && kind <= TVLINK_PACKET_BLOCK;
}

// Whether the host's hook asked for the packet, by the transport's rules.
bool HostWants(const HostTrace& host, int32_t direction, int32_t kind) {
  const intptr_t flags = host.flags == 0 ? TVLINK_TRACE_SENT | TVLINK_TRACE_RECEIVED : host.flags;
  const intptr_t wanted =
      direction == TVLINK_TRACE_DIRECTION_SENT ? TVLINK_TRACE_SENT : TVLINK_TRACE_RECEIVED;
  if ((flags & wanted) == 0) return false;
  return IsExchangeKind(kind) || (flags & TVLINK_TRACE_CONTROL) != 0;
}

// The library's hook in the transport while a sink is set.
void OnPacket(intptr_t, int32_t direction, int32_t kind, uint32_t bytes) {
  Routing routing;
  {
    std::lock_guard lock(RoutingMutex());
    routing = Current();
  }
  if (routing.sink != nullptr) routing.sink(direction, kind, bytes);
  if (routing.host.hook != nullptr && HostWants(routing.host, direction, kind)) {
    routing.host.hook(routing.host.context, direction, kind, bytes);
  }
}

int32_t InstallLibraryHook() {
  return TransportSetCallback(reinterpret_cast<intptr_t>(&OnPacket), 0, kKnownFlags, 0);
}

int32_t InstallHostHook(const HostTrace& host) {
  return TransportSetCallback(reinterpret_cast<intptr_t>(host.hook), host.context, host.flags, 0);
}

}  // namespace

int32_t SetHostTrace(intptr_t hook, intptr_t context, intptr_t flags, intptr_t reserved) {
  std::lock_guard lock(RoutingMutex());
  Routing& routing = Current();
  const HostTrace host{reinterpret_cast<tvlink_trace_fn>(hook), context, flags};
  if (routing.sink == nullptr) {
    const int32_t result = TransportSetCallback(hook, context, flags, reserved);
    if (result != 0) routing.host = host;
    return result;
  }
  if (reserved != 0 || (flags & ~kKnownFlags) != 0) return 0;
  routing.host = host;
  return 1;
}

bool RoutePacketsTo(PacketSink sink) {
  std::lock_guard lock(RoutingMutex());
  Routing& routing = Current();
  if ((sink == nullptr) == (routing.sink == nullptr)) {
    routing.sink = sink;
    return true;
  }
  const int32_t result = sink != nullptr ? InstallLibraryHook() : InstallHostHook(routing.host);
  if (result == 0 && sink != nullptr) return false;
  // Going back to the host's hook cannot be refused: its values were taken
  // before. Should a stand-in transport refuse them now, the library's hook
  // stays in the transport and hands the host's hook its packets still.
  routing.sink = sink;
  return true;
}

}  // namespace tolva::transport
