#include "connection/link_hooks.h"

#include <tvlink.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "connection/link_opening.h"
#include "connection/link_trace.h"
#include "connection/tvlink_adapter.h"

namespace tolva {
namespace {

// One hook as set. Calling is held for each call of it: calls on one number
// come one at a time, and a replacement waits for the call under way on
// another thread. Recursive, so that the hook may replace itself.
struct Hook {
  TolvaLinkHook fn;
  intptr_t context;
  std::recursive_mutex calling;
  std::atomic<bool> replaced{false};
};

struct Hooks {
  std::mutex mutex;
  // Machine numbers compare as unsigned values.
  std::map<uint32_t, std::shared_ptr<Hook>> by_machine;
};

Hooks& AllHooks() {
  static Hooks hooks;
  return hooks;
}

std::shared_ptr<Hook> HookOf(int32_t machine) {
  Hooks& hooks = AllHooks();
  std::lock_guard lock(hooks.mutex);
  const auto found = hooks.by_machine.find(static_cast<uint32_t>(machine));
  return found != hooks.by_machine.end() ? found->second : nullptr;
}

// The event a packet stands for; 0 for one no hook is told of.
int32_t EventOf(int32_t machine, int32_t direction, int32_t kind) {
  if (kind == TVLINK_PACKET_BLOCK) {
    return direction == TVLINK_TRACE_DIRECTION_SENT ? TOLVA_LINK_BLOCK_SENT
                                                    : TOLVA_LINK_BLOCK_RECEIVED;
  }
  if (direction != TVLINK_TRACE_DIRECTION_RECEIVED) return 0;
  return OpeningEvent(machine, kind);
}

void OnPacket(int32_t direction, int32_t kind, uint32_t bytes) {
  const std::optional<int32_t> machine = transport::ThreadLinkMachine();
  if (!machine) return;
  const int32_t event = EventOf(*machine, direction, kind);
  if (event == 0) return;
  const std::shared_ptr<Hook> hook = HookOf(*machine);
  if (!hook) return;
  std::lock_guard call(hook->calling);
  if (hook->replaced.load()) return;
  const bool block = event == TOLVA_LINK_BLOCK_SENT || event == TOLVA_LINK_BLOCK_RECEIVED;
  hook->fn(hook->context, *machine, event, block ? bytes : 0);
}

}  // namespace

bool SetLinkHook(int32_t machine, TolvaLinkHook fn, intptr_t context) {
  std::shared_ptr<Hook> replacement;
  if (fn != nullptr) {
    replacement = std::make_shared<Hook>();
    replacement->fn = fn;
    replacement->context = context;
  }
  std::shared_ptr<Hook> old;
  {
    Hooks& hooks = AllHooks();
    std::lock_guard lock(hooks.mutex);
    const auto key = static_cast<uint32_t>(machine);
    const auto found = hooks.by_machine.find(key);
    const bool had_any = !hooks.by_machine.empty();
    const bool will_have_any =
        replacement != nullptr || hooks.by_machine.size() > (found != hooks.by_machine.end());
    if (!had_any && will_have_any && !transport::RoutePacketsTo(&OnPacket)) return false;
    if (found != hooks.by_machine.end()) {
      old = std::move(found->second);
      if (replacement) {
        found->second = std::move(replacement);
      } else {
        hooks.by_machine.erase(found);
      }
    } else if (replacement) {
      try {
        hooks.by_machine.emplace(key, std::move(replacement));
      } catch (...) {
        if (!had_any) transport::RoutePacketsTo(nullptr);
        return false;
      }
    }
    if (had_any && !will_have_any) transport::RoutePacketsTo(nullptr);
  }
  if (old) {
    old->replaced.store(true);
    // Waits out a call under way on another thread; on this thread (the
    // hook replacing itself) it is ours already.
    std::lock_guard wait(old->calling);
  }
  return true;
}

}  // namespace tolva
