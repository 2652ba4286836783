// The map from machine numbers to their contexts, guarded by RegistryLock.
//
// Lookups hand out shared ownership: a disconnect racing another call on the
// same machine removes the entry at once, but the context lives until that
// call has finished with it.
//
// Lookups are on every export's path (a log get among them), so each thread
// remembers its recent ones and takes RegistryLock only when it has not seen
// the machine since the last release. A remembered lookup holds the context
// weakly and carries the registry's generation, which every release changes:
// a lookup after a release never finds the released machine, a remembered
// context never outlives its last caller, and a hit writes nothing another
// thread reads but the context's own use count.
#pragma once

#include <atomic>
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
  MachineRegistry();
  MachineRegistry(const MachineRegistry&) = delete;
  MachineRegistry& operator=(const MachineRegistry&) = delete;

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
  ContextPtr LookupLocked(int32_t machine);
  void EntriesLeft();

  platform::CriticalSection lock_;  // RegistryLock
  // Machine numbers compare as unsigned values.
  std::map<uint32_t, ContextPtr> contexts_;
  // Set, under the lock, to a value no registry has had before whenever an
  // entry leaves; read without it by remembered lookups.
  std::atomic<uint64_t> generation_;
};

// The process-wide registry, created when the library loads.
MachineRegistry& Registry();

}  // namespace tolva
