#include "host/trace.h"

#include <atomic>
#include <mutex>

namespace tvlink {
namespace {

struct Hook {
  tvlink_trace_fn fn = nullptr;
  intptr_t context = 0;
  intptr_t flags = 0;
};

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

Hook& CurrentHook() {
  static Hook hook;
  return hook;
}

// Whether a hook is installed, read without the mutex: every packet of every
// link asks, and a shared mutex there makes threads on different links
// wait for each other.
std::atomic<bool> hook_installed{false};

}  // namespace

bool InstallTrace(tvlink_trace_fn fn, intptr_t context, intptr_t flags, intptr_t reserved) {
  constexpr intptr_t kKnown = TVLINK_TRACE_SENT | TVLINK_TRACE_RECEIVED | TVLINK_TRACE_CONTROL;
  if (reserved != 0 || (flags & ~kKnown) != 0) return false;
  if (flags == 0) flags = TVLINK_TRACE_SENT | TVLINK_TRACE_RECEIVED;
  std::lock_guard lock(HookMutex());
  CurrentHook() = {fn, context, flags};
  hook_installed.store(fn != nullptr, std::memory_order_release);
  return true;
}

void TracePacket(Direction direction, const PacketHeader& header) {
  if (!hook_installed.load(std::memory_order_acquire)) return;
  Hook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = CurrentHook();
  }
  if (!hook.fn) return;
  const intptr_t wanted = direction == Direction::kSent ? TVLINK_TRACE_SENT : TVLINK_TRACE_RECEIVED;
  if (!(hook.flags & wanted)) return;
  if (!IsExchangeKind(header.kind) && !(hook.flags & TVLINK_TRACE_CONTROL)) return;
  // Block segments count the block's bytes, not the segment header.
  uint32_t bytes = header.length;
  if (header.kind == PacketKind::kBlock && bytes >= kBlockSegmentHeader)
    bytes -= kBlockSegmentHeader;
  hook.fn(hook.context, static_cast<int32_t>(direction), static_cast<int32_t>(header.kind), bytes);
}

}  // namespace tvlink
