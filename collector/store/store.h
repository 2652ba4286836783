// Where collected records are kept: one schema, created on first use and
// brought up to date by numbered migrations (docs/tolvad.md). A log's cursor
// is its epoch and the position of the last record stored in it; records
// and the cursor move in one transaction, so a failure at any moment leaves
// either both or neither.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/log_record.h"

namespace tolva_collect {

// The database could not be opened, migrated, read or written; the text
// says which and the database's own words.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LogCursor {
  int64_t epoch = 1;
  int64_t position = 0;  // of the last record stored in the epoch; 0 for none
};

// One collection of one log of one terminal, as collection_runs keeps it.
struct CollectionRun {
  std::string terminal;
  std::string log;      // "general" or "super"
  std::string started;  // "YYYY-MM-DD HH:MM:SS", UTC
  std::string ended;
  int64_t records = 0;  // stored by this run
  std::string outcome;  // "ok" or "failed"
  std::string cause;    // why it failed; empty when it did not
};

struct StoredRecord {
  std::string terminal;
  int64_t epoch = 0;
  int64_t position = 0;
  LogRecord record;
};

struct RecordQuery {
  LogKind kind = LogKind::General;
  std::string terminal;  // empty: every terminal
  std::optional<int64_t> enroll;
  std::string since, until;  // "YYYY-MM-DD HH:MM:SS" bounds, inclusive; empty: none
};

class Store {
 public:
  virtual ~Store() = default;

  // The log's cursor; a terminal not seen before is added.
  virtual LogCursor Cursor(const std::string& terminal, LogKind kind) = 0;
  // The record stored at that epoch and position, if any.
  virtual std::optional<LogRecord> RecordAt(const std::string& terminal, LogKind kind,
                                            int64_t epoch, int64_t position) = 0;
  // In one transaction: the log's epoch set to `epoch`, and the records
  // stored at positions first, first + 1, ... (a record already stored at
  // its position is left as it is).
  virtual void Commit(const std::string& terminal, LogKind kind, int64_t epoch,
                      int64_t first_position, const std::vector<LogRecord>& records) = 0;
  virtual void RecordRun(const CollectionRun& run) = 0;
  virtual std::vector<StoredRecord> Records(const RecordQuery& query) = 0;
  // The newest runs, newest first.
  virtual std::vector<CollectionRun> Runs(size_t limit) = 0;
};

// "sqlite:PATH" (the folder is made when missing), or "postgresql://..."
// (libpq's URI). Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& url);

}  // namespace tolva_collect
