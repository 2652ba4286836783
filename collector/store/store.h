// Where collected records are kept: one schema, created on first use and
// brought up to date by numbered migrations (docs/tolvad.md). A log's cursor
// is its epoch and the position of the last record stored in it; records
// and the cursor move in one transaction, so a failure at any moment leaves
// either both or neither.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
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
  std::string started;  // "YYYY-MM-DD HH:MM:SS.mmm", UTC
  std::string ended;
  int64_t records = 0;  // stored by this run
  std::string outcome;  // "ok" or "failed"
  std::string cause;    // why it failed; empty when it did not
  std::string holder;   // the collector that ran it (UseLeases), else empty
};

// An event a terminal pushed, as the capture handed it over: its text up to
// the first NUL.
struct PushedEvent {
  std::string received;  // "YYYY-MM-DD HH:MM:SS.mmm", UTC
  std::string payload;
};

// A message waiting in the outbox to be published: written in the
// transaction that stored its record or event, deleted once the broker
// acknowledged it (collector/publish/, docs/tolvad.md).
struct OutboxMessage {
  int64_t id = 0;  // the outbox's order
  std::string topic;
  std::string payload;
};

struct StoredRecord {
  std::string terminal;
  int64_t epoch = 0;
  int64_t position = 0;
  LogRecord record;
};

// Records of one log of one terminal, stored at positions first_position,
// first_position + 1, ... in the log's epoch `epoch`.
struct LogBatch {
  std::string terminal;
  LogKind kind = LogKind::General;
  int64_t epoch = 1;
  int64_t first_position = 1;
  std::vector<LogRecord> records;
};

struct RecordQuery {
  LogKind kind = LogKind::General;
  std::string terminal;  // empty: every terminal
  std::optional<int64_t> enroll;
  std::string since, until;  // "YYYY-MM-DD HH:MM:SS" bounds, inclusive; empty: none
};

// Where a page of records ended: the last record's place in the order
// Records lists them (time, terminal, epoch, position). A page that starts
// after it neither repeats nor skips a record stored before the first page
// was read, whatever is stored meanwhile.
struct RecordKey {
  std::string time;
  std::string terminal;
  int64_t epoch = 0;
  int64_t position = 0;
};

// A pushed event as the events table keeps it.
struct StoredEvent {
  int64_t id = 0;
  std::string terminal;  // empty: not known (from a datagram)
  std::string received;  // "YYYY-MM-DD HH:MM:SS.mmm", UTC
  std::string payload;
};

struct EventQuery {
  int64_t after_id = 0;  // only events of a greater id
  // Bounds of `received`, inclusive, "YYYY-MM-DD HH:MM:SS[.mmm]" (a bound
  // without milliseconds is .000); empty: none.
  std::string since, until;
  size_t limit = 100;
};

// How many records of each log a terminal has stored, every epoch.
struct RecordCounts {
  int64_t general = 0;
  int64_t super = 0;
};

// A terminal's lease (PostgreSQL); `expires` as "YYYY-MM-DD HH:MM:SS.mmm", UTC.
struct LeaseRow {
  std::string terminal;
  std::string holder;
  std::string expires;
};

class Store {
 public:
  virtual ~Store() = default;

  // The log's cursor (epoch 1, position 0 for a terminal not seen before).
  virtual LogCursor Cursor(const std::string& terminal, LogKind kind) = 0;
  // The record stored at that epoch and position, if any.
  virtual std::optional<LogRecord> RecordAt(const std::string& terminal, LogKind kind,
                                            int64_t epoch, int64_t position) = 0;
  // In one transaction, every batch: its log's epoch set to the batch's, and
  // its records stored at their positions (a record already stored at its
  // position is left as it is). Per batch, in order: empty when it was
  // stored, else why not (its terminal's lease is another collector's); the
  // other batches are stored all the same. Throws StoreError when the
  // transaction fails, and then nothing of any batch is stored. Reads
  // (Cursor, RecordAt, leases, Records) do not wait for a commit to end.
  virtual std::vector<std::string> CommitBatches(const std::vector<LogBatch>& batches) = 0;
  // How many CommitBatches may run at once to good effect: PostgreSQL
  // commits through several connections, SQLite has one writer.
  virtual int Writers() const { return 1; }
  // One batch; throws StoreError when it was not stored.
  void Commit(const std::string& terminal, LogKind kind, int64_t epoch, int64_t first_position,
              std::vector<LogRecord> records);
  // Runs are kept and written with the next commit's transaction (or by
  // FlushRuns, which the end of a pass calls, or when many are kept), so
  // that a run costs the database no transaction of its own.
  virtual void RecordRun(const CollectionRun& run) = 0;
  virtual void FlushRuns() = 0;
  // Gives back what the store keeps only to go faster (its page cache), as
  // the end of a pass does: a collector sits idle most of its life.
  virtual void ReleaseMemory() {}
  // The events, in one transaction.
  virtual void StoreEvents(const std::vector<PushedEvent>& events) = 0;

  // Leases, for several collectors sharing one database: each terminal is
  // read by the one collector that holds its lease, which lasts `period`
  // unless renewed. After UseLeases every Commit of a terminal checks, in
  // its transaction, that `holder` still holds the terminal's lease, and
  // fails without storing anything when it does not; runs are recorded with
  // the holder. A store no two collectors share (SQLite) grants every lease.
  virtual void UseLeases(const std::string& holder, std::chrono::seconds period) = 0;
  // Takes or renews the terminal's lease; false while another holds it.
  virtual bool TakeLease(const std::string& terminal) = 0;
  virtual void ReleaseLease(const std::string& terminal) = 0;
  virtual std::vector<StoredRecord> Records(const RecordQuery& query) = 0;

  // Publishing: after UseOutbox every record a commit stores and every
  // event StoreEvents stores puts its message into the outbox in the same
  // transaction, as `publisher`'s. Several collectors on one database each
  // publish their own messages, and those of a publisher that stopped
  // (KeepOutbox); SQLite's are all the one collector's.
  virtual void UseOutbox(const std::string& publisher) = 0;
  // Whether this database's records are published: tolvad says so from its
  // configuration when it starts, and a collector that does not publish
  // itself (tolvactl sync) then still puts what it stores in the outbox, as
  // one of its publisher's, so that every record stored is published.
  virtual void SetPublishing(bool on) = 0;
  virtual bool Publishing() = 0;
  // The publisher's oldest messages, in the outbox's order, at most limit.
  virtual std::vector<OutboxMessage> OutboxHead(size_t limit) = 0;
  // The messages the broker acknowledged, out of the outbox.
  virtual void OutboxSent(const std::vector<int64_t>& ids) = 0;
  // Says, every few seconds while publishing, that this publisher is alive
  // (for a lease period) and takes over the messages of publishers that are
  // not: one that stopped or died leaves none behind unpublished.
  virtual void KeepOutbox() {}
  // At most `limit` records of the query that come after `after` (from the
  // first when none), in Records' order.
  virtual std::vector<StoredRecord> RecordsAfter(const RecordQuery& query,
                                                 const std::optional<RecordKey>& after,
                                                 size_t limit) = 0;
  // Events in the order of their ids.
  virtual std::vector<StoredEvent> Events(const EventQuery& query) = 0;
  // The greatest event id stored; 0 when there is none.
  virtual int64_t LastEventId() = 0;
  // By terminal, every terminal with a record stored.
  virtual std::map<std::string, RecordCounts> CountRecords() = 0;
  // The leases that have not run out; none on a store that grants every
  // lease (SQLite).
  virtual std::vector<LeaseRow> Leases() = 0;
  // The newest runs, newest first.
  virtual std::vector<CollectionRun> Runs(size_t limit) = 0;
};

// "sqlite:PATH" (the folder is made when missing), or "postgresql://..."
// (libpq's URI). Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& url);

}  // namespace tolva_collect
