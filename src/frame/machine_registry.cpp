#include "frame/machine_registry.h"

#include <array>

namespace tolva {
namespace {

// Generations are unique across registries, so that a remembered lookup of
// one registry never passes for another's built at the same address.
std::atomic<uint64_t> last_generation{0};

uint64_t NewGeneration() { return last_generation.fetch_add(1, std::memory_order_relaxed) + 1; }

// A thread's recent lookups, searched whole: a host cycling through a few
// terminals on one thread finds each of them, whatever their numbers.
struct RememberedLookup {
  const MachineRegistry* Registry = nullptr;
  uint64_t Generation = 0;
  int32_t Machine = 0;
  std::weak_ptr<MachineContext> Context;
};
constexpr size_t kRememberedLookups = 8;

#ifdef _WIN32
// mingw's emulated thread-locals may free a thread's storage before the
// destructors of its thread_local objects run, so a thread that ends would
// write freed memory: Windows builds look every machine up under the lock.
constexpr bool kRemembersLookups = false;
RememberedLookup* RememberedFor(const MachineRegistry*, int32_t) { return nullptr; }
RememberedLookup& SlotToRemember(const MachineRegistry*, int32_t) {
  static RememberedLookup unused;
  return unused;
}
#else
constexpr bool kRemembersLookups = true;
struct RememberedLookups {
  std::array<RememberedLookup, kRememberedLookups> Slots;
  size_t Last = 0;  // the slot found last: a log's gets ask for one machine in a row
  size_t Next = 0;  // the slot a new machine takes, in turn
};
thread_local RememberedLookups remembered;

bool Holds(const RememberedLookup& slot, const MachineRegistry* registry, int32_t machine) {
  return slot.Machine == machine && slot.Registry == registry;
}

RememberedLookup* RememberedFor(const MachineRegistry* registry, int32_t machine) {
  RememberedLookups& mine = remembered;  // one thread-local access
  RememberedLookup& last = mine.Slots[mine.Last];
  if (Holds(last, registry, machine)) return &last;
  for (size_t i = 0; i < kRememberedLookups; ++i) {
    if (Holds(mine.Slots[i], registry, machine)) {
      mine.Last = i;
      return &mine.Slots[i];
    }
  }
  return nullptr;
}

// The machine's own slot if it has one, else the oldest.
RememberedLookup& SlotToRemember(const MachineRegistry* registry, int32_t machine) {
  if (RememberedLookup* slot = RememberedFor(registry, machine)) return *slot;
  RememberedLookups& mine = remembered;
  RememberedLookup& slot = mine.Slots[mine.Next];
  mine.Last = mine.Next;
  mine.Next = (mine.Next + 1) % kRememberedLookups;
  return slot;
}
#endif

}  // namespace

MachineRegistry::MachineRegistry() : generation_(NewGeneration()) {}

ContextPtr MachineRegistry::Create(int32_t machine) {
  platform::CriticalSectionGuard guard(lock_);
  const auto key = static_cast<uint32_t>(machine);
  if (contexts_.count(key) != 0) return nullptr;
  ContextPtr context = MachineContext::Allocate();
  if (!context) return nullptr;
  try {
    contexts_.emplace(key, context);
  } catch (...) {
    return nullptr;  // no room for the entry: as if the context had not fitted
  }
  return context;
}

ContextPtr MachineRegistry::Lookup(int32_t machine) {
  if (!kRemembersLookups) return LookupLocked(machine);
  // Acquire pairs with the release in EntriesLeft: a lookup that begins
  // after a release has returned sees the new generation.
  const RememberedLookup* slot = RememberedFor(this, machine);
  if (slot != nullptr && slot->Generation == generation_.load(std::memory_order_acquire)) {
    if (ContextPtr context = slot->Context.lock()) return context;
  }
  return LookupLocked(machine);
}

ContextPtr MachineRegistry::LookupLocked(int32_t machine) {
  platform::CriticalSectionGuard guard(lock_);
  const auto found = contexts_.find(static_cast<uint32_t>(machine));
  if (found == contexts_.end()) return nullptr;
  // Read under the lock, the generation matches the map as just seen.
  if (kRemembersLookups) {
    SlotToRemember(this, machine) = {this, generation_.load(std::memory_order_relaxed), machine,
                                     found->second};
  }
  return found->second;
}

void MachineRegistry::Release(int32_t machine) {
  ContextPtr released;  // freed after the lock is left
  platform::CriticalSectionGuard guard(lock_);
  const auto found = contexts_.find(static_cast<uint32_t>(machine));
  if (found == contexts_.end()) return;
  released = std::move(found->second);
  contexts_.erase(found);
  EntriesLeft();
}

void MachineRegistry::ReleaseAll(const std::function<void(MachineContext&)>& close_link) {
  platform::CriticalSectionGuard guard(lock_);
  while (!contexts_.empty()) {
    const auto first = contexts_.begin();
    ContextPtr context = std::move(first->second);
    contexts_.erase(first);
    EntriesLeft();
    close_link(*context);
  }
}

bool MachineRegistry::Empty() {
  platform::CriticalSectionGuard guard(lock_);
  return contexts_.empty();
}

void MachineRegistry::EntriesLeft() {
  generation_.store(NewGeneration(), std::memory_order_release);
}

}  // namespace tolva
