#include "host/registry.h"

#include <tvlink.h>

namespace tvlink {

Registry& Registry::Instance() {
  // Never destroyed: a host that exits with links open must not have them
  // torn down under a thread still using one.
  static Registry* registry = new Registry();
  return *registry;
}

std::shared_ptr<HostSession> Registry::Find(int32_t number) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(number);
  return it == sessions_.end() ? nullptr : it->second;
}

std::shared_ptr<HostSession> Registry::Replace(int32_t number,
                                               std::shared_ptr<HostSession> session) {
  std::lock_guard lock(mutex_);
  auto& slot = sessions_[number];
  auto old = std::move(slot);
  slot = std::move(session);
  return old;
}

std::shared_ptr<HostSession> Registry::Remove(int32_t number) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(number);
  if (it == sessions_.end()) return nullptr;
  auto old = std::move(it->second);
  sessions_.erase(it);
  return old;
}

int32_t Registry::AddRelayLink(std::shared_ptr<HostSession> session) {
  std::lock_guard lock(mutex_);
  for (;;) {
    // Stays within 0x40000000..0x7FFFFFFF: positive, and above the machine
    // numbers hosts choose.
    const auto number =
        static_cast<int32_t>(TVLINK_RELAY_LINK_BASE | (next_relay_number_++ & 0x3FFFFFFF));
    if (sessions_.emplace(number, session).second) return number;
  }
}

std::vector<std::shared_ptr<HostSession>> Registry::All() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<HostSession>> all;
  all.reserve(sessions_.size());
  for (auto& [number, session] : sessions_) all.push_back(session);
  return all;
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
