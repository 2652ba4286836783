/*
 * Runs each host link on a thread that opens the session, calls the handler and closes the
 * session. The threads share one proof guard, built on the first start.
 */
#include "terminal/session_pool.h"

#include <chrono>

namespace tvlink {
namespace {

// A host that connects has this long to say hello and answer the challenge.
constexpr auto kOpenTimeout = std::chrono::seconds(5);

}  // namespace

void SessionPool::Start(std::unique_ptr<Link> link, const ListenOptions& options,
                        const SessionHandler& handler) {
  std::lock_guard lock(mutex_);
  ReapFinished();
  if (closed_) return;
  if (!guard_) guard_ = MakeProofGuard(options);
  auto session = std::make_shared<TerminalSession>(std::move(link), options, guard_);
  entries_.push_back({session, {}, false});
  // List entries keep their address when others are added, erased or swapped out, so the thread
  // may hold this pointer.
  Entry* entry = &entries_.back();
  entry->thread = std::thread([this, session, handler, entry] {
    if (session->Open(Deadline::In(kOpenTimeout))) handler(*session);
    session->Close();
    std::lock_guard done_lock(mutex_);
    entry->done = true;
  });
}

void SessionPool::ReapFinished() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->done) {
      it->thread.join();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void SessionPool::CloseAll() {
  std::list<Entry> entries;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& e : entries_) e.session->Close();
    entries.swap(entries_);
  }
  // Joined without mutex_, because each ending thread takes it to set done.
  for (auto& e : entries) e.thread.join();
}

}  // namespace tvlink
