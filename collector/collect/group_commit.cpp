#include "collect/group_commit.h"

#include <algorithm>
#include <vector>

namespace tolva_collect {
namespace {

// Records per transaction, at most (a batch larger than this goes alone),
// and records queued before a worker waits: large groups share the time
// index's pages among more records (a pass over 1,000 terminals: 2.7 s in
// groups of 50,000, 2.4 s in groups of 100,000), while the queue stays
// under about 30 MiB and a transaction short enough not to hold its rows'
// locks for long.
constexpr size_t kGroupRecords = 100000;
constexpr size_t kMostQueuedRecords = 200000;

}  // namespace

GroupCommit::GroupCommit(Store& store) : store_(store) {
  for (int i = 0; i < std::max(1, store.Writers()); ++i) threads_.emplace_back([this] { Run(); });
}

GroupCommit::~GroupCommit() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void GroupCommit::Submit(LogBatch batch, Done done) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return queued_records_ < kMostQueuedRecords; });
  queued_records_ += batch.records.size();
  queue_.emplace_back(std::move(batch), std::move(done));
  lock.unlock();
  work_.notify_one();
}

void GroupCommit::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && committing_ == 0; });
}

void GroupCommit::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return !queue_.empty() || closing_; });
    if (queue_.empty()) return;  // closing, and nothing left
    std::vector<LogBatch> batches;
    std::vector<Done> dones;
    size_t records = 0;
    while (!queue_.empty() &&
           (batches.empty() || records + queue_.front().first.records.size() <= kGroupRecords)) {
      records += queue_.front().first.records.size();
      batches.push_back(std::move(queue_.front().first));
      dones.push_back(std::move(queue_.front().second));
      queue_.pop_front();
    }
    ++committing_;
    lock.unlock();
    std::vector<std::string> failures;
    try {
      failures = store_.CommitBatches(batches);
    } catch (const std::exception& error) {
      failures.assign(batches.size(), error.what());
    }
    batches.clear();  // the records' memory goes before a waiting worker adds more
    lock.lock();
    queued_records_ -= records;
    lock.unlock();
    room_.notify_all();
    for (size_t i = 0; i < dones.size(); ++i) {
      try {
        dones[i](failures.at(i));
      } catch (...) {  // a Done that throws must not end the committing of the others
      }
    }
    lock.lock();
    if (--committing_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

}  // namespace tolva_collect
