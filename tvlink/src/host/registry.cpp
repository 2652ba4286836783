#include "host/registry.h"

#include <tvlink.h>

namespace tvlink {
namespace {

// The link a thread found last, held weakly: it never keeps a closed link's
// socket open.
struct RememberedLookup {
  uint64_t generation = 0;  // 0: none; the registry's start at 1
  int32_t number = 0;
  std::weak_ptr<HostSession> session;
};

#ifdef _WIN32
// mingw's emulated thread-locals may free a thread's storage before the
// destructors of its thread_local objects run: Windows builds look every
// link up under the mutex.
RememberedLookup* Remembered() { return nullptr; }
#else
RememberedLookup* Remembered() {
  thread_local RememberedLookup remembered;
  return &remembered;
}
#endif

}  // namespace

Registry& Registry::Instance() {
  // Never destroyed: a host that exits with links open must not have them
  // torn down under a thread still using one.
  static Registry* registry = new Registry();
  return *registry;
}

std::shared_ptr<HostSession> Registry::Find(int32_t number) {
  RememberedLookup* remembered = Remembered();
  // Acquire pairs with the release in Changed: a lookup that begins after a
  // close has returned sees the new generation.
  if (remembered != nullptr && remembered->number == number &&
      remembered->generation == generation_.load(std::memory_order_acquire)) {
    if (auto session = remembered->session.lock()) return session;
  }
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(number);
  if (it == sessions_.end()) return nullptr;
  // Read under the mutex, the generation matches the map as just seen.
  if (remembered != nullptr) {
    *remembered = {generation_.load(std::memory_order_relaxed), number, it->second};
  }
  return it->second;
}

std::shared_ptr<HostSession> Registry::Replace(int32_t number,
                                               std::shared_ptr<HostSession> session) {
  std::lock_guard lock(mutex_);
  auto& slot = sessions_[number];
  auto old = std::move(slot);
  slot = std::move(session);
  Changed();
  return old;
}

std::shared_ptr<HostSession> Registry::Remove(int32_t number) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(number);
  if (it == sessions_.end()) return nullptr;
  auto old = std::move(it->second);
  sessions_.erase(it);
  Changed();
  return old;
}

int32_t Registry::AddRelayLink(std::shared_ptr<HostSession> session) {
  std::lock_guard lock(mutex_);
  for (;;) {
    // Stays within 0x40000000..0x7FFFFFFF: positive, and above the machine
    // numbers hosts choose.
    const auto number =
        static_cast<int32_t>(TVLINK_RELAY_LINK_BASE | (next_relay_number_++ & 0x3FFFFFFF));
    if (sessions_.emplace(number, session).second) {
      Changed();
      return number;
    }
  }
}

std::vector<std::shared_ptr<HostSession>> Registry::All() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<HostSession>> all;
  all.reserve(sessions_.size());
  for (auto& [number, session] : sessions_) all.push_back(session);
  return all;
}

void Registry::Changed() {
  generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

int32_t& CurrentMachine() {
  // Read by every exchange and written by every select (each log get): the
  // initial-exec model reaches it without a call into the dynamic loader.
  // Four bytes fit the static TLS space a library loaded later may use.
#if defined(__ELF__)
  __attribute__((tls_model("initial-exec")))
#endif
  thread_local int32_t machine = 0;
  return machine;
}

}  // namespace tvlink
