// Collection: every record of a terminal's logs into the store exactly once.
// Reads go by position from the stored cursor; each batch of records and
// the cursor it moves to commit in one transaction, so a fault at any moment
// (the program killed, the database or the terminal gone, a full disk)
// leaves the store as it was after the last commit, and the next pass
// carries on from there. A log cleared on the terminal (fewer records than
// the cursor, or another record at the cursor's position) starts a new
// epoch. The terminals' own read marks are left alone unless asked, and
// then moved only once the records are stored.
#pragma once

#include <tolva_terminals.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace tolva_collect {

using Terminals = std::vector<std::pair<std::string, tolva_terminals::NamedTerminal>>;

struct TerminalOutcome {
  std::string terminal;
  bool collected = false;
  int64_t stored = 0;             // records stored, every log
  std::string cause;              // why it was not collected
  bool leased_elsewhere = false;  // another collector holds its lease: not read here
};

// Now as "YYYY-MM-DD HH:MM:SS.mmm", UTC: runs of one terminal by two
// collectors are told apart to the millisecond.
std::string UtcNow();

// Connects each terminal (under its machine number from the file of
// terminals, else 1) and collects its logs, `concurrency` terminals at a
// time, those that share a machine number one after the other; every log's
// run goes to collection_runs. The terminals' batches are committed in
// groups (GroupCommit); the pass returns once every one is committed or
// failed. A set `stop` ends the pass after the reads under way, whose
// records are committed first. With `move_read_marks` each log's read marks
// on the terminal are moved past its records once they are stored (a
// failure to move them fails the log's run, and the next pass tries again).
std::vector<TerminalOutcome> CollectPass(Store& store, const Terminals& terminals,
                                         const std::vector<LogKind>& logs, int concurrency,
                                         const std::atomic<bool>& stop,
                                         bool move_read_marks = false);

}  // namespace tolva_collect
