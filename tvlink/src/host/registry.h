// The open links of the process by machine (or relay link) number, and the
// current machine of each calling thread. The map is guarded by its own
// mutex, held only to look up or change an entry; exchanges run outside it,
// under the session's own mutex.
//
// Every exported operation looks its link up, so each thread remembers the
// link it found last (weakly) with the registry's generation, which every
// change of the map moves on: threads working on different links do not
// take the one mutex for each call, a lookup after a close or a replacement
// never finds the old link, and a remembered link never outlives its last
// owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/host_session.h"

namespace tvlink {

class Registry {
 public:
  static Registry& Instance();

  std::shared_ptr<HostSession> Find(int32_t number);
  // Puts `session` under `number` and returns what was there before.
  std::shared_ptr<HostSession> Replace(int32_t number, std::shared_ptr<HostSession> session);
  std::shared_ptr<HostSession> Remove(int32_t number);
  // Registers under the next free relay link number and returns it.
  int32_t AddRelayLink(std::shared_ptr<HostSession> session);
  std::vector<std::shared_ptr<HostSession>> All();

 private:
  // Under mutex_: the map changed.
  void Changed();

  std::mutex mutex_;
  // Changed under mutex_, read without it by remembered lookups.
  std::atomic<uint64_t> generation_{1};
  std::unordered_map<int32_t, std::shared_ptr<HostSession>> sessions_;
  uint32_t next_relay_number_ = 0;
};

// The calling thread's current machine number (0 until it selects one).
int32_t& CurrentMachine();

}  // namespace tvlink
