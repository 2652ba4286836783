// The map from machine numbers to their contexts, guarded by RegistryLock.
//
// Lookups hand out shared ownership: a disconnect racing another call on the
// same machine removes the entry at once, but the context lives until that
// call has finished with it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "frame/machine_context.h"
#include "platform/critical_section.h"

namespace tolva {

using ContextPtr = std::shared_ptr<MachineContext>;

class MachineRegistry {
 public:
  // A new context registered under machine; null when the number is already
  // registered (a second connect on a live number is refused) or memory runs
  // out.
  ContextPtr Create(int32_t machine);
  ContextPtr Lookup(int32_t machine);
  void Release(int32_t machine);
  // Takes the entries lowest machine number first, under the lock for the
  // whole walk, hands each to close_link and then frees it.
  void ReleaseAll(const std::function<void(MachineContext&)>& close_link);
  bool Empty();

 private:
  platform::CriticalSection lock_;  // RegistryLock
  // Machine numbers compare as unsigned values.
  std::map<uint32_t, ContextPtr> contexts_;
};

// The process-wide registry, created when the library loads.
MachineRegistry& Registry();

}  // namespace tolva
