// Commits of many terminals grouped into few transactions. Collecting
// workers hand over their batches and go on reading; a committer thread
// (one per writer the store has: Store::Writers) stores whatever has queued
// up in one transaction, so that a fleet's records cost the database a
// handful of commits (and their syncs to disk) rather than one per
// terminal, and no worker waits for another's commit. Two batches of one
// log are never in flight at once (the collector waits for a full batch
// before it reads the next), so committers need no order among them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/store.h"

namespace tolva_collect {

class GroupCommit {
 public:
  // Called once per batch, on the committer's thread, after its
  // transaction: empty when the batch was stored, else why not. It should
  // not throw (what it throws is dropped).
  using Done = std::function<void(const std::string& failure)>;

  explicit GroupCommit(Store& store);
  // Commits what is queued first.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Queues the batch, waiting while the queue holds many records already.
  void Submit(LogBatch batch, Done done);
  // Waits until every batch submitted so far is committed or failed.
  void Drain();

 private:
  void Run();

  Store& store_;
  std::mutex mutex_;
  std::condition_variable work_, room_, idle_;
  std::deque<std::pair<LogBatch, Done>> queue_;
  size_t queued_records_ = 0;
  int committing_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;  // last: started once the rest is ready
};

}  // namespace tolva_collect
