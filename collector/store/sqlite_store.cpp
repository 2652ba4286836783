/*
 * Keeps the collected records, pushed events, collection runs and outbox messages in one SQLite
 * file. Writes go through one connection under mutex_; reads go through a second under
 * reader_mutex_, except Runs, which has to write first. CommitBatches puts records, epochs, outbox
 * messages and waiting runs into a single transaction, and Cursor later works out from those rows
 * where a log stands. Runs wait in memory until a commit takes them along or a flush writes them.
 * Messages stay in the outbox from the commit that made them until OutboxSent deletes them.
 */
#include "store/sqlite_store.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "publish/outbox_message.h"
#include "store/schema.h"
#include "store/sqlite_connection.h"

namespace tolva_collect {
namespace {

// No method holds both mutexes at once, so their order cannot deadlock. The private writing
// helpers expect mutex_ to be held already, and it is not recursive: a method that holds it must
// call FlushRunsLocked, not FlushRuns. SelectRecords is the exception among the helpers and takes
// its lock itself.
class SqliteStore final : public Store {
 public:
  // The file's schema brought up to date first; then a second connection
  // for the reads, which in write-ahead mode neither wait for a commit nor
  // hold one up.
  explicit SqliteStore(const std::filesystem::path& file)
      : writer_(std::make_unique<SqliteConnection>(file)) {
    // A negative cache size counts KiB rather than pages: 16384 KiB is 16 MiB, for the writer
    // only.
    writer_->Execute("PRAGMA cache_size = -16384");
    // Before the reader opens, so that its queries find every table and column in place.
    Migrate();
    reader_ = std::make_unique<SqliteConnection>(file);
  }
  ~SqliteStore() override {
    try {
      // An exception leaving a destructor would end the program, hence the catch. No lock is
      // taken, so no other thread may still be using the store.
      FlushRunsLocked();
    } catch (...) {  // the runs of a store that failed go with it
    }
  }

  LogCursor Cursor(const std::string& terminal, LogKind kind) override {
    const std::lock_guard lock(reader_mutex_);
    sqlite3* const db = reader_->get();
    LogCursor cursor;
    Statement epoch(db,
                    std::string("SELECT ") + EpochColumn(kind) + " FROM terminals WHERE name = ?");
    epoch.Bind(1, terminal);
    // A terminal without a row leaves the epoch as LogCursor starts it.
    if (epoch.Step()) cursor.epoch = epoch.Integer(0);
    // Only the current epoch counts: with 500 records in epoch 1 and none yet in epoch 2, a
    // terminal set to epoch 2 stands at position 0. MAX over no rows is null, which COALESCE turns
    // into that 0.
    Statement last(db, std::string("SELECT COALESCE(MAX(position), 0) FROM ") +
                           TableOf(kind).table + " WHERE terminal = ? AND epoch = ?");
    last.Bind(1, terminal).Bind(2, cursor.epoch);
    if (last.Step()) cursor.position = last.Integer(0);
    return cursor;
  }

  std::optional<LogRecord> RecordAt(const std::string& terminal, LogKind kind, int64_t epoch,
                                    int64_t position) override {
    const std::lock_guard lock(reader_mutex_);
    sqlite3* const db = reader_->get();
    const LogTable& table = TableOf(kind);
    // The time is column 0, so the table's column i is read back at i + 1.
    std::string sql = "SELECT time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql +=
        std::string(" FROM ") + table.table + " WHERE terminal = ? AND epoch = ? AND position = ?";
    Statement select(db, sql);
    select.Bind(1, terminal).Bind(2, epoch).Bind(3, position);
    if (!select.Step()) return std::nullopt;
    LogRecord record;
    record.time = select.Text(0);
    for (size_t i = 0; i < table.columns.size(); ++i) {
      record.values.push_back(select.Integer(static_cast<int>(i + 1)));
    }
    return record;
  }

  std::vector<std::string> CommitBatches(const std::vector<LogBatch>& batches) override {
    // Checked before the lock and the transaction, so a misshapen record stops the call before
    // anything is written. The insert has one placeholder per column, and the binding loop below
    // relies on the counts being equal.
    for (const LogBatch& batch : batches) {
      const LogTable& table = TableOf(batch.kind);
      for (const LogRecord& record : batch.records) {
        if (record.values.size() != table.columns.size()) {
          throw StoreError("a record with " + std::to_string(record.values.size()) +
                           " values for the " + table.name + " log");
        }
      }
    }
    const std::lock_guard lock(mutex_);
    writer_->InTransaction([&] {
      std::set<std::string> added;
      for (const LogBatch& batch : batches) {
        // The terminal's row has to be there before the epoch update, which would otherwise change
        // nothing, and before the records that reference it. The set saves a second insert when a
        // terminal comes with both of its logs.
        if (added.insert(batch.terminal).second) AddTerminal(batch.terminal);
        // The name is bound without a copy: the batch outlives Run, which clears the binding.
        SetEpoch(batch.kind).Bind(1, batch.epoch).Bind(2, batch.terminal, false).Run();
      }
      // The rows in the order of their times: the time index then takes
      // them page after page, rather than a page here and there for each
      // terminal's records (a fleet's terminals share their hours).
      struct Row {
        const LogBatch* batch;
        size_t index;
      };
      std::vector<Row> rows;
      for (const LogBatch& batch : batches) {
        for (size_t i = 0; i < batch.records.size(); ++i) rows.push_back({&batch, i});
      }
      // Times compare as text. Batch A with 08:00 and 10:00 and batch B with 09:00 go in as A0,
      // B0, A1; the stable sort keeps equal times in the order of their batches and positions.
      std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.batch->records[a.index].time < b.batch->records[b.index].time;
      });
      // Which rows went in (a position already stored keeps its record and
      // is not published again), by batch and index.
      std::vector<std::vector<bool>> inserted;
      // Without an outbox the list stays empty, and the loop that writes the messages does
      // nothing.
      if (outbox_) {
        for (const LogBatch& batch : batches) inserted.emplace_back(batch.records.size());
      }
      for (const Row& row : rows) {
        const LogBatch& batch = *row.batch;
        const LogRecord& record = batch.records[row.index];
        Statement& insert = Insert(batch.kind);
        insert.Bind(1, batch.terminal, false).Bind(2, batch.epoch);
        // A record's position follows from its place in the batch, not in the sorted rows: index 2
        // of a batch starting at 101 is position 103.
        insert.Bind(3, batch.first_position + static_cast<int64_t>(row.index));
        insert.Bind(4, record.time, false);
        for (size_t i = 0; i < record.values.size(); ++i) {
          // Parameters 1 to 4 are terminal, epoch, position and time, so the values start at 5.
          insert.Bind(static_cast<int>(i + 5), record.values[i]);
        }
        insert.Run();
        // The count is 1 for a row that went in and 0 for one the conflict clause skipped. It must
        // be read before another statement changes it.
        if (outbox_ && sqlite3_changes(writer_->get()) == 1) {
          // The batches lie side by side in the vector, so the difference of the pointers is the
          // batch's number.
          inserted[static_cast<size_t>(row.batch - batches.data())][row.index] = true;
        }
      }
      // The outbox in each log's order of positions.
      for (size_t b = 0; b < inserted.size(); ++b) {
        for (size_t i = 0; i < inserted[b].size(); ++i) {
          if (inserted[b][i]) PutInOutbox(RecordMessage(batches[b], i));
        }
      }
      // The waiting runs share this commit instead of costing one of their own.
      WriteRuns();
    });
    // Reached only after the commit; when the transaction throws, the runs stay for the next try.
    pending_runs_.clear();
    // One empty string per batch: a failure is told by an exception, and then no batch is stored.
    return std::vector<std::string>(batches.size());
  }

  void RecordRun(const CollectionRun& run) override {
    const std::lock_guard lock(mutex_);
    pending_runs_.push_back(run);
    // The 256th waiting run sets off a flush. If that throws, the run is still kept, and each
    // later call tries again, since the test is not for equality.
    if (pending_runs_.size() >= kMostPendingRuns) FlushRunsLocked();
  }

  void FlushRuns() override {
    const std::lock_guard lock(mutex_);
    FlushRunsLocked();
  }

  void ReleaseMemory() override {
    {
      const std::lock_guard lock(mutex_);
      sqlite3_db_release_memory(writer_->get());
    }
    // Taken only after the writer's lock is released by the block above.
    const std::lock_guard lock(reader_mutex_);
    sqlite3_db_release_memory(reader_->get());
  }

  void StoreEvents(const std::vector<PushedEvent>& events) override {
    const std::lock_guard lock(mutex_);
    // All the events go in or none, each with its message when the outbox is in use. The terminal
    // column is left null, which Events gives back as an empty name.
    writer_->InTransaction([&] {
      Statement insert(writer_->get(), "INSERT INTO events (received, payload) VALUES (?, ?)");
      for (const PushedEvent& event : events) {
        insert.Bind(1, event.received).Bind(2, event.payload).Run();
        if (outbox_) PutInOutbox(EventMessage(event));
      }
    });
  }

  // One collector has the file, and its outbox, to itself.
  void UseOutbox(const std::string&) override {
    const std::lock_guard lock(mutex_);
    outbox_ = true;
  }

  void SetPublishing(bool on) override {
    const std::lock_guard lock(mutex_);
    // Changes only the setting in the file; whether this store fills its outbox is up to outbox_.
    Statement set(writer_->get(),
                  "INSERT INTO settings (name, value) VALUES ('publish_outbox', ?) "
                  "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    set.Bind(1, std::string(on ? "on" : "off")).Run();
  }

  bool Publishing() override {
    const std::lock_guard lock(reader_mutex_);
    Statement select(reader_->get(), "SELECT value FROM settings WHERE name = 'publish_outbox'");
    // A setting that was never written counts as off.
    return select.Step() && select.Text(0) == "on";
  }

  std::vector<OutboxMessage> OutboxHead(size_t limit) override {
    const std::lock_guard lock(reader_mutex_);
    // Reading removes nothing, so messages not yet passed to OutboxSent come again at the next
    // call, oldest first.
    Statement select(reader_->get(), "SELECT id, topic, payload FROM outbox ORDER BY id LIMIT ?");
    select.Bind(1, static_cast<int64_t>(limit));
    std::vector<OutboxMessage> messages;
    while (select.Step()) messages.push_back({select.Integer(0), select.Text(1), select.Text(2)});
    return messages;
  }

  void OutboxSent(const std::vector<int64_t>& ids) override {
    if (ids.empty()) return;
    const std::lock_guard lock(mutex_);
    writer_->InTransaction([&] {
      // An id that is no longer there deletes nothing, so giving one twice does no harm.
      Statement remove(writer_->get(), "DELETE FROM outbox WHERE id = ?");
      for (const int64_t id : ids) remove.Bind(1, id).Run();
    });
  }

  // One collector has the file to itself.
  void UseLeases(const std::string& holder, std::chrono::seconds) override {
    const std::lock_guard lock(mutex_);
    // The name is kept only to be written with the runs; the lease time is not used.
    holder_ = holder;
  }
  // Every lease is granted and none is recorded, so Leases has nothing to list.
  bool TakeLease(const std::string&) override { return true; }
  void ReleaseLease(const std::string&) override {}

  std::vector<StoredRecord> Records(const RecordQuery& query) override {
    return SelectRecords(query, std::nullopt, std::nullopt);
  }

  std::vector<StoredRecord> RecordsAfter(const RecordQuery& query,
                                         const std::optional<RecordKey>& after,
                                         size_t limit) override {
    // To read page by page, pass the key of the last row received; no key starts at the beginning.
    return SelectRecords(query, after, limit);
  }

  std::vector<StoredEvent> Events(const EventQuery& query) override {
    const std::lock_guard lock(reader_mutex_);
    std::string sql =
        "SELECT id, COALESCE(terminal, ''), received, payload FROM events WHERE id > ?";
    if (!query.since.empty()) sql += " AND received >= :since";
    if (!query.until.empty()) sql += " AND received <= :until";
    sql += " ORDER BY id LIMIT :limit";
    Statement select(reader_->get(), sql);
    // Times are kept to the millisecond: a bound without one means .000,
    // as PostgreSQL reads it.
    const auto millis = [](const std::string& bound) {
      // A bound of 19 characters has seconds but no fraction. As text, 08:00:00 sorts before
      // 08:00:00.000, so an until bound left short would miss the event of that very moment.
      return bound.size() == 19 ? bound + ".000" : bound;
    };
    // The plain ? is parameter 1; the named ones are looked up by name, and those the query lacks
    // are passed over.
    select.Bind(1, query.after_id).BindIfPresent(":since", millis(query.since));
    select.BindIfPresent(":until", millis(query.until));
    select.BindIfPresent(":limit", static_cast<int64_t>(query.limit));
    std::vector<StoredEvent> events;
    while (select.Step()) {
      events.push_back({select.Integer(0), select.Text(1), select.Text(2), select.Bytes(3)});
    }
    return events;
  }

  int64_t LastEventId() override {
    const std::lock_guard lock(reader_mutex_);
    Statement select(reader_->get(), "SELECT COALESCE(MAX(id), 0) FROM events");
    // With no events this is 0, and Events reads on from any id given as after_id.
    return select.Step() ? select.Integer(0) : 0;
  }

  std::map<std::string, RecordCounts> CountRecords() override {
    const std::lock_guard lock(reader_mutex_);
    std::map<std::string, RecordCounts> counts;
    for (const LogKind kind : {LogKind::General, LogKind::Super}) {
      Statement select(reader_->get(), std::string("SELECT terminal, count(*) FROM ") +
                                           TableOf(kind).table + " GROUP BY terminal");
      while (select.Step()) {
        // The entry is made by whichever log names the terminal first and shared by the other; a
        // terminal with no records has none.
        RecordCounts& count = counts[select.Text(0)];
        (kind == LogKind::General ? count.general : count.super) = select.Integer(1);
      }
    }
    return counts;
  }

  std::vector<LeaseRow> Leases() override { return {}; }

  std::vector<CollectionRun> Runs(size_t limit) override {
    const std::lock_guard lock(mutex_);
    // First, so that runs still waiting in memory are in the answer; the select then goes through
    // the writer under the same lock.
    FlushRunsLocked();
    Statement select(writer_->get(),
                     "SELECT terminal, log, started, ended, records, outcome, cause, holder "
                     "FROM collection_runs ORDER BY id DESC LIMIT ?");
    select.Bind(1, static_cast<int64_t>(limit));
    std::vector<CollectionRun> runs;
    while (select.Step()) {
      runs.push_back({select.Text(0), select.Text(1), select.Text(2), select.Text(3),
                      select.Integer(4), select.Text(5), select.Text(6), select.Text(7)});
    }
    return runs;
  }

 private:
  // Records' query, after a key and to a limit when given.
  std::vector<StoredRecord> SelectRecords(const RecordQuery& query,
                                          const std::optional<RecordKey>& after,
                                          std::optional<size_t> limit) {
    const std::lock_guard lock(reader_mutex_);
    sqlite3* const db = reader_->get();
    const LogTable& table = TableOf(query.kind);
    std::string sql = "SELECT terminal, epoch, position, time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    // A condition that always holds, so that each filter can be added with AND whether or not
    // another came before.
    sql += std::string(" FROM ") + table.table + " WHERE 1 = 1";
    if (!query.terminal.empty()) sql += " AND terminal = :terminal";
    if (query.enroll) {
      // In the super log the number is matched against the target, not the manager.
      sql += query.kind == LogKind::General ? " AND enroll = :enroll" : " AND target = :enroll";
    }
    if (!query.since.empty()) sql += " AND time >= :since";
    if (!query.until.empty()) sql += " AND time <= :until";
    // The four columns compare as one key, from left to right. After (08:00, A, 1, 5) come (08:00,
    // A, 1, 6) and (08:00, B, 1, 1), but not the key itself.
    if (after) {
      sql +=
          " AND (time, terminal, epoch, position) > (:after_time, :after_terminal, "
          ":after_epoch, :after_position)";
    }
    // The same columns in the same order as the key above; otherwise pages would repeat or skip
    // rows. The primary key's columns among them leave no ties.
    sql += " ORDER BY time, terminal, epoch, position";
    if (limit) sql += " LIMIT :limit";
    Statement select(db, sql);
    select.BindIfPresent(":terminal", query.terminal).BindIfPresent(":since", query.since);
    select.BindIfPresent(":until", query.until);
    if (query.enroll) select.BindIfPresent(":enroll", *query.enroll);
    if (after) {
      select.BindIfPresent(":after_time", after->time);
      select.BindIfPresent(":after_terminal", after->terminal);
      select.BindIfPresent(":after_epoch", after->epoch);
      select.BindIfPresent(":after_position", after->position);
    }
    if (limit) select.BindIfPresent(":limit", static_cast<int64_t>(*limit));
    std::vector<StoredRecord> rows;
    while (select.Step()) {
      StoredRecord row;
      row.terminal = select.Text(0);
      row.epoch = select.Integer(1);
      row.position = select.Integer(2);
      row.record.time = select.Text(3);
      for (size_t i = 0; i < table.columns.size(); ++i) {
        // Columns 0 to 3 are terminal, epoch, position and time.
        row.record.values.push_back(select.Integer(static_cast<int>(i + 4)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // A column name cannot be a bound parameter, so it goes into the SQL as text, from these two
  // literals.
  static const char* EpochColumn(LogKind kind) {
    return kind == LogKind::General ? "general_epoch" : "super_epoch";
  }

  // Also limits how many runs are lost if the process dies with some still waiting.
  static constexpr size_t kMostPendingRuns = 256;

  // The kept runs, inside the caller's transaction; kept until it commits.
  void WriteRuns() {
    if (pending_runs_.empty()) return;
    Statement insert(writer_->get(),
                     "INSERT INTO collection_runs (terminal, log, started, ended, records, "
                     "outcome, cause, holder) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const CollectionRun& run : pending_runs_) {
      insert.Bind(1, run.terminal).Bind(2, run.log).Bind(3, run.started).Bind(4, run.ended);
      // The holder is the one set when the run is written, not when it was recorded.
      insert.Bind(5, run.records).Bind(6, run.outcome).Bind(7, run.cause).Bind(8, holder_).Run();
    }
  }

  void FlushRunsLocked() {
    if (pending_runs_.empty()) return;
    writer_->InTransaction([&] { WriteRuns(); });
    // After the commit only, so that a failed write loses no runs.
    pending_runs_.clear();
  }

  // Inside the caller's transaction.
  void PutInOutbox(const OutboxMessage& message) {
    // Prepared at the first message and kept, so a store without an outbox never prepares it.
    if (!put_in_outbox_) {
      put_in_outbox_ = std::make_unique<Statement>(
          writer_->get(), "INSERT INTO outbox (topic, payload) VALUES (?, ?)");
    }
    put_in_outbox_->Bind(1, message.topic).Bind(2, message.payload).Run();
  }

  void AddTerminal(const std::string& terminal) {
    // A terminal already known keeps its row and epochs; a new one starts with the table's
    // defaults.
    Statement insert(writer_->get(),
                     "INSERT INTO terminals (name) VALUES (?) ON CONFLICT (name) DO NOTHING");
    insert.Bind(1, terminal).Run();
  }

  // The statements of a commit, prepared once per log.
  Statement& SetEpoch(LogKind kind) {
    // The kind's value is the index, so the values of LogKind have to stay below the array's size
    // of 2.
    auto& statement = set_epoch_[static_cast<size_t>(kind)];
    if (!statement) {
      statement = std::make_unique<Statement>(
          writer_->get(),
          std::string("UPDATE terminals SET ") + EpochColumn(kind) + " = ? WHERE name = ?");
    }
    return *statement;
  }
  Statement& Insert(LogKind kind) {
    auto& statement = insert_[static_cast<size_t>(kind)];
    if (!statement) {
      const LogTable& table = TableOf(kind);
      std::string sql =
          std::string("INSERT INTO ") + table.table + " (terminal, epoch, position, time";
      std::string values = "?, ?, ?, ?";
      // Names and placeholders grow together: a log with four columns of its own ends with eight
      // placeholders.
      for (const char* column : table.columns) {
        sql += std::string(", ") + column;
        values += ", ?";
      }
      // A position stored before keeps its first record, so committing a batch again is harmless.
      sql += ") VALUES (" + values + ") ON CONFLICT (terminal, epoch, position) DO NOTHING";
      statement = std::make_unique<Statement>(writer_->get(), sql);
    }
    return *statement;
  }

  // Each migration and its new version in one transaction.
  void Migrate() {
    Statement version(writer_->get(), "PRAGMA user_version");
    version.Step();
    const int64_t at = version.Integer(0);
    // Ends the read, which would otherwise stay open on the connection while the migrations run.
    version.Reset();
    const auto& migrations = SqliteMigrations();
    // A file from a newer program is refused rather than written to under a schema this one does
    // not know.
    if (at > static_cast<int64_t>(migrations.size())) {
      throw StoreError("the database's schema is version " + std::to_string(at) +
                       ", newer than this program's " + std::to_string(migrations.size()));
    }
    // The version is the number of scripts already run, so it is also the index of the next: a
    // file at version 3 goes on with migrations[3] and is then at 4.
    for (size_t next = static_cast<size_t>(at); next < migrations.size(); ++next) {
      writer_->InTransaction([&] {
        writer_->Execute(std::string(migrations[next]));
        writer_->Execute("PRAGMA user_version = " + std::to_string(next + 1));
      });
    }
  }

  // Declared after their connection, the statements are finalized before it closes.
  std::unique_ptr<SqliteConnection> writer_;
  // One slot for each LogKind, empty until its first use.
  std::array<std::unique_ptr<Statement>, 2> set_epoch_, insert_;
  std::unique_ptr<Statement> put_in_outbox_;
  std::vector<CollectionRun> pending_runs_;
  std::string holder_;
  bool outbox_ = false;  // UseOutbox
  std::mutex mutex_;     // the writer, its statements and the kept runs
  std::unique_ptr<SqliteConnection> reader_;
  // Guards reader_, which has no locking of its own.
  std::mutex reader_mutex_;
};

}  // namespace

// Throws StoreError when the file cannot be opened or migrated, or has a newer schema.
std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file) {
  return std::make_unique<SqliteStore>(file);
}

}  // namespace tolva_collect
