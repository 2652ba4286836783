#include "frame/machine_registry.h"

#include "frame/library_state.h"

namespace tolva {

ContextPtr MachineRegistry::Create(int32_t machine) {
  platform::CriticalSectionGuard guard(lock_);
  const auto key = static_cast<uint32_t>(machine);
  if (contexts_.count(key) != 0) return nullptr;
  ContextPtr context = MachineContext::Allocate();
  if (!context) return nullptr;
  contexts_.emplace(key, context);
  return context;
}

ContextPtr MachineRegistry::Lookup(int32_t machine) {
  platform::CriticalSectionGuard guard(lock_);
  const auto found = contexts_.find(static_cast<uint32_t>(machine));
  return found == contexts_.end() ? nullptr : found->second;
}

void MachineRegistry::Release(int32_t machine) {
  ContextPtr released;  // freed after the lock is left
  platform::CriticalSectionGuard guard(lock_);
  const auto found = contexts_.find(static_cast<uint32_t>(machine));
  if (found == contexts_.end()) return;
  released = std::move(found->second);
  contexts_.erase(found);
}

void MachineRegistry::ReleaseAll(const std::function<void(MachineContext&)>& close_link) {
  platform::CriticalSectionGuard guard(lock_);
  while (!contexts_.empty()) {
    const auto first = contexts_.begin();
    ContextPtr context = std::move(first->second);
    contexts_.erase(first);
    close_link(*context);
  }
}

bool MachineRegistry::Empty() {
  platform::CriticalSectionGuard guard(lock_);
  return contexts_.empty();
}

}  // namespace tolva
