#include "collect/collect_pass.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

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
  return stored && *stored == there->front();
}

TerminalOutcome CollectTerminal(Store& store, const std::string& name,
                                const tolva_terminals::NamedTerminal& terminal, int32_t machine,
                                const std::vector<LogKind>& logs, const std::atomic<bool>& stop) {
  TerminalOutcome outcome{name, false, 0, {}};
  if (!store.TakeLease(name)) {
    outcome.collected = true;  // by the collector that holds it
    outcome.leased_elsewhere = true;
    return outcome;
  }
  const std::string connect_started = UtcNow();
  std::unique_ptr<TerminalLink> link;
  try {
    link = TerminalLink::Open(terminal, machine);
  } catch (const std::exception& error) {
    outcome.cause = error.what();
    for (const LogKind kind : logs) {
      store.RecordRun(
          {name, TableOf(kind).name, connect_started, UtcNow(), 0, "failed", outcome.cause, {}});
    }
    return outcome;
  }
  outcome.collected = true;
  for (const LogKind kind : logs) {
    CollectionRun run{name, TableOf(kind).name, UtcNow(), {}, 0, "ok", {}, {}};
    try {
      run.records = CollectLog(store, name, link->Machine(), kind, stop);
    } catch (const std::exception& error) {
      run.outcome = "failed";
      run.cause = error.what();
      outcome.collected = false;
      if (outcome.cause.empty()) outcome.cause = run.cause;
    }
    run.ended = UtcNow();
    outcome.stored += run.records;
    store.RecordRun(run);
  }
  return outcome;
}

}  // namespace

int64_t CollectLog(Store& store, const std::string& terminal, int32_t machine, LogKind kind,
                   const std::atomic<bool>& stop) {
  LogCursor cursor = store.Cursor(terminal, kind);
  int64_t epoch = cursor.epoch;
  int64_t next = cursor.position + 1;
  bool epoch_moved = false;
  if (!CursorStillHolds(store, terminal, machine, kind, cursor)) {
    ++epoch;
    next = 1;
    epoch_moved = true;
  }
  int64_t stored = 0;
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
    if (!batch->empty() || epoch_moved) {
      store.Commit(terminal, kind, epoch, next, *batch);
      epoch_moved = false;
    }
    stored += static_cast<int64_t>(batch->size());
    next += static_cast<int64_t>(batch->size());
    if (static_cast<int64_t>(batch->size()) < kBatch) break;
  }
  return stored;
}

std::vector<TerminalOutcome> CollectPass(Store& store, const Terminals& terminals,
                                         const std::vector<LogKind>& logs, int concurrency,
                                         const std::atomic<bool>& stop) {
  std::vector<TerminalOutcome> outcomes(terminals.size());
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
        outcomes[index] = CollectTerminal(store, name, terminal, machine, logs, stop);
      } catch (const std::exception& error) {  // the store failed to record the run
        outcomes[index] = {name, false, 0, error.what()};
      }
    }
  };
  const size_t workers = std::min(terminals.size(), static_cast<size_t>(std::max(1, concurrency)));
  std::vector<std::thread> threads;
  for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < terminals.size(); ++i) {
    if (outcomes[i].terminal.empty()) outcomes[i] = {terminals[i].first, false, 0, "stopped"};
  }
  try {
    store.FlushRuns();
  } catch (const std::exception&) {
    // The database went: the runs are written with its next commit.
  }
  return outcomes;
}

}  // namespace tolva_collect
