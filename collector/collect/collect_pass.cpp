#include "collect/collect_pass.h"

#include <tolva.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "collect/group_commit.h"
#include "collect/log_read.h"
#include "collect/terminal_link.h"

namespace tolva_collect {
namespace {

// Records per read and per transaction: well inside the library's record
// area, and a commit every so many records.
constexpr int64_t kBatch = 50000;
// The machine number a terminal is connected under: its own from the file
// of terminals, else 1, as tolvactl connects it (a terminal may put the
// host's number in the records it hands out).
int32_t MachineOf(const tolva_terminals::NamedTerminal& terminal) {
  return terminal.machine.value_or(1);
}

}  // namespace

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &seconds);
#else
  gmtime_r(&seconds, &parts);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  char with_millis[40];
  std::snprintf(with_millis, sizeof with_millis, "%s.%03d", text, static_cast<int>(millis));
  return with_millis;
}

namespace {

// Whether the record the cursor points at is still at its position: a log
// cleared on the terminal has fewer records, or others there.
bool CursorStillHolds(Store& store, const std::string& terminal, int32_t machine, LogKind kind,
                      const LogCursor& cursor) {
  if (cursor.position == 0) return true;
  const auto there = ReadLogRange(machine, kind, cursor.position, cursor.position);
  if (!there || there->size() != 1) return false;
  const auto stored = store.RecordAt(terminal, kind, cursor.epoch, cursor.position);
  return stored && SameRecord(kind, *stored, there->front());
}

// Called once per log: the records stored, and why the log was not
// collected (empty when it was).
using LogFinished = std::function<void(int64_t stored, const std::string& failure)>;

// Hands the batch to the committer and waits for its transaction: empty
// when the batch was stored, else why not.
std::string CommitAndWait(GroupCommit& commits, LogBatch batch) {
  std::promise<std::string> committed;
  auto result = committed.get_future();
  commits.Submit(std::move(batch),
                 [&committed](const std::string& failure) { committed.set_value(failure); });
  return result.get();
}

// The terminal's read marks moved past every record it holds: a read of the
// records it has not delivered yet, which marks them delivered.
void MoveReadMarks(int32_t machine, LogKind kind) {
  const int32_t read =
      kind == LogKind::General ? _ReadGeneralLogData(machine, 1) : _ReadSuperLogData(machine, 1);
  if (read == 0) {
    throw CollectError(
        "the records are stored, but the terminal's read marks did not move (last "
        "error " +
        std::to_string(LastError(machine)) + ")");
  }
}

// Collects one log of a connected machine from its cursor on. A batch that
// ends the log goes to the committer and the worker moves on; a full batch
// (more follow) is waited for, since a later batch must never be stored
// when an earlier one was not: the cursor is the last position stored. So
// is the last one when the read marks are to move, which happens only once
// the records are stored.
void CollectLog(Store& store, GroupCommit& commits, const std::string& terminal, int32_t machine,
                LogKind kind, const std::atomic<bool>& stop, bool move_read_marks,
                const LogFinished& finished) {
  int64_t stored = 0;
  try {
    LogCursor cursor = store.Cursor(terminal, kind);
    int64_t epoch = cursor.epoch;
    int64_t next = cursor.position + 1;
    bool epoch_moved = false;
    if (!CursorStillHolds(store, terminal, machine, kind, cursor)) {
      ++epoch;
      next = 1;
      epoch_moved = true;
    }
    while (!stop.load()) {
      // The lease renewed before each batch, so a long read keeps it.
      if (!store.TakeLease(terminal)) {
        throw CollectError("another collector took the terminal's lease");
      }
      auto batch = ReadLogRange(machine, kind, next, next + kBatch - 1);
      if (!batch) {
        // The log shrank between the check and this read: it was cleared.
        if (next == 1) throw CollectError("the terminal refuses to read its log from the start");
        ++epoch;
        next = 1;
        epoch_moved = true;
        continue;
      }
      const auto count = static_cast<int64_t>(batch->size());
      const bool last = count < kBatch;
      if (count > 0 || epoch_moved) {
        LogBatch handed{terminal, kind, epoch, next, std::move(*batch)};
        epoch_moved = false;
        if (last && !move_read_marks) {
          commits.Submit(std::move(handed), [finished, stored, count](const std::string& failure) {
            finished(failure.empty() ? stored + count : stored, failure);
          });
          return;
        }
        if (const std::string failure = CommitAndWait(commits, std::move(handed));
            !failure.empty()) {
          throw StoreError(failure);
        }
        stored += count;
        next += count;
      }
      if (last) {
        if (move_read_marks) MoveReadMarks(machine, kind);
        break;
      }
    }
  } catch (const std::exception& error) {
    finished(stored, error.what());
    return;
  }
  finished(stored, {});
}

// The pass's outcomes, filled in as logs finish (on the workers' threads
// and the committer's), and each log's run recorded.
class PassOutcomes {
 public:
  PassOutcomes(Store& store, const Terminals& terminals) : store_(store) {
    outcomes_.resize(terminals.size());
    for (size_t i = 0; i < terminals.size(); ++i) {
      outcomes_[i] = {terminals[i].first, false, 0, "stopped"};
    }
  }
  void Set(size_t index, TerminalOutcome outcome) {
    const std::lock_guard lock(mutex_);
    outcomes_[index] = std::move(outcome);
  }
  void LogFinished(size_t index, CollectionRun run, int64_t stored, const std::string& failure) {
    run.ended = UtcNow();
    run.records = stored;
    if (!failure.empty()) {
      run.outcome = "failed";
      run.cause = failure;
    }
    std::string unrecorded;
    try {
      store_.RecordRun(run);
    } catch (const std::exception& error) {  // the store failed to record the run
      unrecorded = error.what();
    }
    const std::lock_guard lock(mutex_);
    TerminalOutcome& outcome = outcomes_[index];
    outcome.stored += stored;
    for (const std::string* cause : {&failure, static_cast<const std::string*>(&unrecorded)}) {
      if (cause->empty()) continue;
      outcome.collected = false;
      if (outcome.cause.empty()) outcome.cause = *cause;
    }
  }
  std::vector<TerminalOutcome> Take() {
    const std::lock_guard lock(mutex_);
    return std::move(outcomes_);
  }

 private:
  Store& store_;
  std::mutex mutex_;
  std::vector<TerminalOutcome> outcomes_;
};

void CollectTerminal(Store& store, GroupCommit& commits, PassOutcomes& outcomes, size_t index,
                     const std::string& name, const tolva_terminals::NamedTerminal& terminal,
                     int32_t machine, const std::vector<LogKind>& logs,
                     const std::atomic<bool>& stop, bool move_read_marks) {
  if (!store.TakeLease(name)) {
    TerminalOutcome outcome{name, true, 0, {}};  // collected by the collector that holds it
    outcome.leased_elsewhere = true;
    outcomes.Set(index, outcome);
    return;
  }
  const std::string connect_started = UtcNow();
  std::unique_ptr<TerminalLink> link;
  try {
    link = TerminalLink::Open(terminal, machine);
  } catch (const std::exception& error) {
    outcomes.Set(index, {name, false, 0, error.what()});
    for (const LogKind kind : logs) {
      store.RecordRun(
          {name, TableOf(kind).name, connect_started, UtcNow(), 0, "failed", error.what(), {}});
    }
    return;
  }
  outcomes.Set(index, {name, true, 0, {}});
  for (const LogKind kind : logs) {
    const CollectionRun run{name, TableOf(kind).name, UtcNow(), {}, 0, "ok", {}, {}};
    CollectLog(store, commits, name, link->Machine(), kind, stop, move_read_marks,
               [&outcomes, index, run](int64_t stored, const std::string& failure) {
                 outcomes.LogFinished(index, run, stored, failure);
               });
  }
}

}  // namespace

std::vector<TerminalOutcome> CollectPass(Store& store, const Terminals& terminals,
                                         const std::vector<LogKind>& logs, int concurrency,
                                         const std::atomic<bool>& stop, bool move_read_marks) {
  PassOutcomes outcomes(store, terminals);
  {
    GroupCommit commits(store);
    std::mutex next_lock;
    size_t next = 0;
    // One connection per machine number at a time: terminals that share one
    // are collected one after the other.
    std::map<int32_t, std::mutex> numbers;
    for (const auto& entry : terminals) numbers[MachineOf(entry.second)];
    const auto work = [&] {
      for (;;) {
        size_t index = 0;
        {
          const std::lock_guard lock(next_lock);
          if (next == terminals.size() || stop.load()) return;
          index = next++;
        }
        const auto& [name, terminal] = terminals[index];
        const int32_t machine = MachineOf(terminal);
        const std::lock_guard number(numbers.at(machine));
        try {
          CollectTerminal(store, commits, outcomes, index, name, terminal, machine, logs, stop,
                          move_read_marks);
        } catch (const std::exception& error) {  // the store failed to record a run
          outcomes.Set(index, {name, false, 0, error.what()});
        }
      }
    };
    const size_t workers =
        std::min(terminals.size(), static_cast<size_t>(std::max(1, concurrency)));
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    // What the workers read is committed before the pass ends, a stopped
    // pass's included.
    commits.Drain();
  }
  try {
    store.FlushRuns();
  } catch (const std::exception&) {
    // The database went: the runs are written with its next commit.
  }
  store.ReleaseMemory();
  return outcomes.Take();
}

}  // namespace tolva_collect
