// The session threads of one listener: each runs the handler on one host
// link. Finished threads are joined as new ones start; CloseAll ends every
// link so that handlers blocked in a receive return, then joins them.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "terminal/terminal_session.h"

namespace tvlink {

class SessionPool {
 public:
  ~SessionPool() { CloseAll(); }

  // Runs Open then the handler on a thread of its own, unless closed.
  void Start(std::unique_ptr<Link> link, const ListenOptions& options,
             const SessionHandler& handler);
  void CloseAll();

 private:
  struct Entry {
    std::shared_ptr<TerminalSession> session;
    std::thread thread;
    bool done = false;
  };
  void ReapFinished();  // with mutex_ held

  std::mutex mutex_;
  std::list<Entry> entries_;
  bool closed_ = false;
  std::shared_ptr<ProofGuard> guard_;  // one back-off for all of the listener's hosts
};

}  // namespace tvlink
