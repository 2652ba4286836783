/*
 * Keeps log records, pushed events, collection runs, leases and the outbox in PostgreSQL. A commit
 * borrows one of four writing connections and, in a single transaction, checks the leases, copies
 * the records in, queues a message for each record that was new and writes the pending runs, so
 * that they appear together or not at all. Cursors, leases and lookups share one reading
 * connection under its mutex. UseLeases and UseOutbox have to be called before the work they
 * govern: while their names are empty, commits check no lease and queue no message.
 */
#include "store/postgres_store.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "publish/outbox_message.h"
#include "store/pg_connection.h"
#include "store/schema.h"

namespace tolva_collect {
namespace {

// A text of COPY's text format: backslash, tab and line ends escaped.
std::string CopyText(const std::string& text) {
  // One pass over the input, so a backslash added here is not escaped again. A tab inside a value
  // becomes a backslash and the letter t; left bare, it would end the column, and a bare line end
  // would end the row.
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '\t' || c == '\n' || c == '\r') out += '\\';
    out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
  }
  return out;
}

// A stored record's place: terminal, log, epoch, position.
using InsertedKey = std::tuple<std::string, LogKind, int64_t, int64_t>;

// Each mutex guards one thing: the reading connection, the pool's busy flags, the pending runs, or
// the settings. The settings' mutex is taken last, sometimes while the reader's is held, and
// nothing else is locked under it; keep that order when adding a method, or two threads can wait
// for each other.
class PostgresStore final : public Store {
 public:
  // The schema brought up to date first, through the first writing
  // connection; then a connection for cursors, records and leases, which so
  // neither wait for a commit nor hold one up. The other writing
  // connections open when commits first overlap.
  explicit PostgresStore(const std::string& conninfo) : conninfo_(conninfo) {
    // Filled without going through Borrow, as no other thread can know the store yet. The slot
    // stays marked free, so the first commit finds this connection open and uses it.
    writers_[0] = std::make_unique<PgConnection>(conninfo);
    Migrate(*writers_[0]);
    reader_ = std::make_unique<PgConnection>(conninfo);
  }
  ~PostgresStore() override {
    try {
      // Runs still waiting in memory get a last chance to be written. An exception must not leave
      // a destructor, since that would end the program.
      FlushRuns();
    } catch (...) {  // the runs of a store whose database went go with it
    }
  }

  int Writers() const override { return kWriters; }

  // Where collecting goes on from: the terminal's current epoch for this log and the highest
  // position stored in it. An unknown terminal keeps the epoch LogCursor starts with, and an epoch
  // without records gives position 0.
  LogCursor Cursor(const std::string& terminal, LogKind kind) override {
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    LogCursor cursor;
    const PgResult epoch = reader.Query(
        std::string("SELECT ") + EpochColumn(kind) + " FROM terminals WHERE name = $1", {terminal});
    if (epoch.Rows() == 1) cursor.epoch = epoch.Integer(0, 0);
    const PgResult last =
        reader.Query(std::string("SELECT COALESCE(MAX(position), 0) FROM ") + TableOf(kind).table +
                         " WHERE terminal = $1 AND epoch = $2",
                     {terminal, std::to_string(cursor.epoch)});
    cursor.position = last.Integer(0, 0);
    return cursor;
  }

  std::optional<LogRecord> RecordAt(const std::string& terminal, LogKind kind, int64_t epoch,
                                    int64_t position) override {
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    const LogTable& table = TableOf(kind);
    std::string sql = "SELECT raw_time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql += std::string(" FROM ") + table.table +
           " WHERE terminal = $1 AND epoch = $2 AND position = $3";
    const PgResult row =
        reader.Query(sql, {terminal, std::to_string(epoch), std::to_string(position)});
    if (row.Rows() == 0) return std::nullopt;
    LogRecord record;
    record.time = row.Text(0, 0);
    // Column 0 is raw_time, so the value at index i is read from column i + 1. The SELECT list
    // above is built from the same table.columns, which keeps the two in step.
    for (size_t i = 0; i < table.columns.size(); ++i) {
      record.values.push_back(row.Integer(0, static_cast<int>(i + 1)));
    }
    return record;
  }

  // The result has one text per batch, in the caller's order: empty when the batch was stored,
  // otherwise why it was refused. A lost lease refuses just that terminal's batches, while any
  // database error throws and rolls all of them back.
  std::vector<std::string> CommitBatches(const std::vector<LogBatch>& batches) override {
    for (const LogBatch& batch : batches) {
      const LogTable& table = TableOf(batch.kind);
      for (const LogRecord& record : batch.records) {
        // Checked before the pending runs are taken and before anything is sent, so a malformed
        // record throws with nothing to undo. CopyIn relies on it: it writes the values by
        // position, and their number must match the column list.
        if (record.values.size() != table.columns.size()) {
          throw StoreError("a record with " + std::to_string(record.values.size()) +
                           " values for the " + table.name + " log");
        }
      }
    }
    const std::string holder = Holder();
    const std::string publisher = Publisher();
    // Rows are locked in the terminals' order, so that transactions of
    // several writers that share terminals (one's general log, another's
    // super log) wait for each other rather than deadlock.
    std::vector<size_t> order(batches.size());
    // Indexes are sorted rather than batches, because refused has to keep the caller's order.
    // Terminals B, A, B give the order 1, 0, 2; the stable sort leaves the two batches of B in the
    // order they came.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return batches[a].terminal < batches[b].terminal; });
    std::vector<std::string> refused(batches.size());
    // Taken before the transaction, so that another commit running at the same time cannot write
    // the same runs twice. From here on a failure has to put them back, which the catch below
    // does, also when no connection could be borrowed.
    std::vector<CollectionRun> runs = TakeRuns();
    try {
      Lent lent(*this);
      PgConnection& writer = lent.connection;
      writer.InTransaction([&] {
        std::map<std::string, bool> held;  // by terminal: whether its lease is still ours
        for (const size_t index : order) {
          const LogBatch& batch = batches[index];
          // A terminal with several batches is checked once, and the answer holds for all of them.
          // The row added next is needed by the epoch's UPDATE further down, which would change
          // nothing for a terminal without one.
          if (held.count(batch.terminal) != 0) continue;
          AddTerminal(writer, batch.terminal);
          // The lease, locked until the commit: a collector whose lease ran
          // out (and another took it) stores nothing more.
          held[batch.terminal] =
              holder.empty() ||
              writer.Query(
                        "SELECT 1 FROM leases WHERE terminal = $1 AND holder = $2 AND expires > "
                        "now() FOR UPDATE",
                        {batch.terminal, holder})
                      .Rows() == 1;
        }
        // Indexed by the LogKind's value, General 0 and Super 1. The pointers lead into the
        // caller's batches, which outlive the transaction.
        std::vector<const LogBatch*> stored[2];
        for (const size_t index : order) {
          const LogBatch& batch = batches[index];
          if (!held[batch.terminal]) {
            refused[index] = "the lease of " + batch.terminal + " is no longer " + holder + "'s";
            continue;
          }
          // Written for a batch without records too: that is how a terminal's move to a new epoch
          // is kept before the first record of it arrives. Cursor then answers with that epoch and
          // position 0.
          writer.Query(std::string("UPDATE terminals SET ") + EpochColumn(batch.kind) +
                           " = $1 WHERE name = $2",
                       {std::to_string(batch.epoch), batch.terminal});
          if (!batch.records.empty()) stored[static_cast<size_t>(batch.kind)].push_back(&batch);
        }
        std::set<InsertedKey> inserted;
        for (const LogKind kind : {LogKind::General, LogKind::Super}) {
          if (!stored[static_cast<size_t>(kind)].empty()) {
            // Without a publisher no keys are asked for, which spares the server from returning
            // every inserted row and leaves the set empty, so the outbox step below is skipped.
            CopyIn(writer, kind, stored[static_cast<size_t>(kind)],
                   publisher.empty() ? nullptr : &inserted);
          }
        }
        if (!inserted.empty()) {
          // Each log's messages in the order of its positions.
          std::vector<OutboxMessage> messages;
          for (size_t index = 0; index < batches.size(); ++index) {
            const LogBatch& batch = batches[index];
            if (!refused[index].empty()) continue;
            for (size_t i = 0; i < batch.records.size(); ++i) {
              // A record's position is the batch's first one plus its index. With first_position
              // 41 and three records, of which 41 was stored earlier, inserted holds 42 and 43, so
              // two messages are made and a batch sent again does not announce a record twice.
              const InsertedKey key{batch.terminal, batch.kind, batch.epoch,
                                    batch.first_position + static_cast<int64_t>(i)};
              if (inserted.count(key) != 0) messages.push_back(RecordMessage(batch, i));
            }
          }
          PutInOutbox(writer, publisher, messages);
        }
        // Runs do not depend on the batches: they are written even when every batch was refused.
        WriteRuns(writer, runs, holder);
      });
    } catch (...) {
      PutBackRuns(std::move(runs));
      throw;
    }
    return refused;
  }

  void RecordRun(const CollectionRun& run) override {
    bool many = false;
    {
      // The lock ends with this block, before FlushRuns is called: TakeRuns locks the same mutex,
      // and a std::mutex locked twice by one thread is undefined behaviour.
      const std::lock_guard lock(runs_mutex_);
      pending_runs_.push_back(run);
      many = pending_runs_.size() >= kMostPendingRuns;
    }
    // The 256th pending run starts a write of its own; below that, runs wait for the next commit.
    // When the write throws, the caller sees the error although the run is kept, and the next
    // RecordRun tries again.
    if (many) FlushRuns();
  }

  void FlushRuns() override {
    std::vector<CollectionRun> runs = TakeRuns();
    if (runs.empty()) return;
    const std::string holder = Holder();
    try {
      Lent lent(*this);
      lent.connection.InTransaction([&] { WriteRuns(lent.connection, runs, holder); });
    } catch (...) {
      PutBackRuns(std::move(runs));
      throw;
    }
  }

  // All the events and their outbox messages go in one transaction: a failure at any of them
  // stores none.
  void StoreEvents(const std::vector<PushedEvent>& events) override {
    Lent lent(*this);
    PgConnection& writer = lent.connection;
    writer.InTransaction([&] {
      for (const PushedEvent& event : events) {
        // The payload as bytes: a terminal's text need not be UTF-8.
        const char* values[] = {event.received.c_str(), event.payload.data()};
        // A text parameter ends at its zero byte and its length is ignored, so 0 will do for
        // received. The payload goes in binary format with its real length, which lets it contain
        // zero bytes; Query sends text only, hence the direct call.
        const int lengths[] = {0, static_cast<int>(event.payload.size())};
        const int formats[] = {0, 1};
        const PgResult inserted(
            PQexecParams(writer.get(), "INSERT INTO events (received, payload) VALUES ($1, $2)", 2,
                         nullptr, values, lengths, formats, 0));
        if (PQresultStatus(inserted.get()) != PGRES_COMMAND_OK) throw StoreError(writer.Words());
      }
      const std::string publisher = Publisher();
      if (!publisher.empty()) {
        std::vector<OutboxMessage> messages;
        for (const PushedEvent& event : events) messages.push_back(EventMessage(event));
        PutInOutbox(writer, publisher, messages);
      }
    });
  }

  void UseOutbox(const std::string& publisher) override {
    const std::lock_guard lock(settings_mutex_);
    publisher_ = publisher;
  }

  void SetPublishing(bool on) override {
    const std::lock_guard lock(reader_mutex_);
    Reader().Query(
        "INSERT INTO settings (name, value) VALUES ('publish_outbox', $1) "
        "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
        {on ? "on" : "off"});
  }

  bool Publishing() override {
    const std::lock_guard lock(reader_mutex_);
    const PgResult value =
        Reader().Query("SELECT value FROM settings WHERE name = 'publish_outbox'", {});
    // Without a row in settings, which is the state until SetPublishing is first called,
    // publishing is off.
    return value.Rows() == 1 && value.Text(0, 0) == "on";
  }

  // The oldest messages of this publisher, by id. Reading marks nothing: the same messages come
  // back on the next call until OutboxSent deletes them, so one that was sent but not yet deleted
  // can be sent again.
  std::vector<OutboxMessage> OutboxHead(size_t limit) override {
    const std::lock_guard lock(reader_mutex_);
    const PgResult rows = Reader().Query(
        "SELECT id, topic, payload FROM outbox WHERE publisher = $1 ORDER BY id LIMIT $2",
        {Publisher(), std::to_string(limit)});
    std::vector<OutboxMessage> messages;
    for (int row = 0; row < rows.Rows(); ++row) {
      messages.push_back({rows.Integer(row, 0), rows.Text(row, 1), rows.Text(row, 2)});
    }
    return messages;
  }

  void OutboxSent(const std::vector<int64_t>& ids) override {
    if (ids.empty()) return;
    std::string list = "{";
    // Builds a PostgreSQL array literal as one parameter: ids 7 and 9 give {7,9}. The list starts
    // with the brace, so a size above 1 means an id is already in it and a comma is due.
    for (const int64_t id : ids) list += (list.size() > 1 ? "," : "") + std::to_string(id);
    list += "}";
    const std::lock_guard lock(reader_mutex_);
    Reader().Query("DELETE FROM outbox WHERE id = ANY($1::bigint[])", {list});
  }

  void KeepOutbox() override {
    const std::string publisher = Publisher();
    if (publisher.empty()) return;
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    // Our own row is renewed before others' messages are looked at, so that a collector doing the
    // same finds us alive and leaves our messages alone. The expiry uses the server's clock, which
    // all collectors share.
    reader.Query(
        "INSERT INTO publishers (name, expires) VALUES ($1, now() + make_interval(secs => $2)) "
        "ON CONFLICT (name) DO UPDATE SET expires = EXCLUDED.expires",
        {publisher, std::to_string(Period().count())});
    // The messages of publishers that are not alive: the row locks make a
    // second collector taking them at the same moment find them ours and
    // leave them.
    reader.Query(
        "UPDATE outbox SET publisher = $1 WHERE publisher IN ("
        "SELECT DISTINCT o.publisher FROM outbox o LEFT JOIN publishers p ON p.name = o.publisher "
        "WHERE o.publisher <> $1 AND (p.name IS NULL OR p.expires <= now()))",
        {publisher});
  }

  void UseLeases(const std::string& holder, std::chrono::seconds period) override {
    const std::lock_guard lock(settings_mutex_);
    holder_ = holder;
    period_ = period;
  }

  bool TakeLease(const std::string& terminal) override {
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    const std::string holder = Holder();
    // Without a holder's name leases are off: every terminal counts as ours and no row is written.
    if (holder.empty()) return true;
    AddTerminal(reader, terminal);
    bool taken = false;
    reader.InTransaction([&] {
      // A lease another collector is taking or renewing right now is
      // skipped, not waited for.
      const PgResult lease = reader.Query(
          "SELECT holder = $2 OR expires <= now() FROM leases WHERE terminal = $1 "
          "FOR UPDATE SKIP LOCKED",
          {terminal, holder});
      const std::string seconds = std::to_string(Period().count());
      if (lease.Rows() == 1) {
        // True when the lease is already ours, which makes this a renewal, or when it has run out.
        // Another holder's running lease gives f, and taken stays false.
        if (lease.Text(0, 0) == "t") {
          reader.Query(
              "UPDATE leases SET holder = $2, expires = now() + make_interval(secs => $3) "
              "WHERE terminal = $1",
              {terminal, holder, seconds});
          taken = true;
        }
      } else {
        // No lease yet, or one locked by another transaction: the insert
        // takes it only in the first case. A lock of our own commit's (it
        // holds its terminals' leases until it ends) leaves ours ours.
        const PgResult inserted = reader.Query(
            "INSERT INTO leases (terminal, holder, expires) "
            "VALUES ($1, $2, now() + make_interval(secs => $3)) ON CONFLICT (terminal) DO NOTHING",
            {terminal, holder, seconds});
        // PQcmdTuples gives the number of inserted rows as text: 1 when there was no lease, 0 when
        // a row was in the way. In the second case the plain SELECT, which does not wait for row
        // locks, tells whether that row is ours and still running.
        taken = std::string(PQcmdTuples(inserted.get())) == "1" ||
                reader.Query(
                          "SELECT 1 FROM leases WHERE terminal = $1 AND holder = $2 AND "
                          "expires > now()",
                          {terminal, holder})
                        .Rows() == 1;
      }
    });
    return taken;
  }

  void ReleaseLease(const std::string& terminal) override {
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    const std::string holder = Holder();
    if (holder.empty()) return;
    // The holder is part of the condition, so a lease that ran out and was taken by another
    // collector is not deleted from under it.
    reader.Query("DELETE FROM leases WHERE terminal = $1 AND holder = $2", {terminal, holder});
  }

  std::vector<StoredRecord> Records(const RecordQuery& query) override {
    return SelectRecords(query, std::nullopt, std::nullopt);
  }

  std::vector<StoredRecord> RecordsAfter(const RecordQuery& query,
                                         const std::optional<RecordKey>& after,
                                         size_t limit) override {
    return SelectRecords(query, after, limit);
  }

  std::vector<StoredEvent> Events(const EventQuery& query) override {
    const std::lock_guard lock(reader_mutex_);
    // The placeholders are numbered by the size of values after each push, so optional conditions
    // leave no gap: with just until given, after_id is $1, until $2 and the limit $3.
    std::vector<std::string> values{std::to_string(query.after_id)};
    std::string sql =
        "SELECT id, COALESCE(terminal, ''), to_char(received, 'YYYY-MM-DD HH24:MI:SS.MS'), "
        "encode(payload, 'hex') FROM events WHERE id > $1";
    if (!query.since.empty()) {
      values.push_back(query.since);
      sql += " AND received >= $" + std::to_string(values.size()) + "::timestamp";
    }
    if (!query.until.empty()) {
      values.push_back(query.until);
      sql += " AND received <= $" + std::to_string(values.size()) + "::timestamp";
    }
    values.push_back(std::to_string(query.limit));
    sql += " ORDER BY id LIMIT $" + std::to_string(values.size());
    const PgResult rows = Reader().Query(sql, values);
    std::vector<StoredEvent> events;
    for (int row = 0; row < rows.Rows(); ++row) {
      events.push_back(
          {rows.Integer(row, 0), rows.Text(row, 1), rows.Text(row, 2), FromHex(rows.Text(row, 3))});
    }
    return events;
  }

  int64_t LastEventId() override {
    const std::lock_guard lock(reader_mutex_);
    return Reader().Query("SELECT COALESCE(MAX(id), 0) FROM events", {}).Integer(0, 0);
  }

  std::map<std::string, RecordCounts> CountRecords() override {
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    // A terminal appears once it has a record in either log. One found in a single log keeps the
    // zero-initialized count for the other, and one without records is not in the map.
    std::map<std::string, RecordCounts> counts;
    for (const LogKind kind : {LogKind::General, LogKind::Super}) {
      const PgResult rows = reader.Query(std::string("SELECT terminal, count(*) FROM ") +
                                             TableOf(kind).table + " GROUP BY terminal",
                                         {});
      for (int row = 0; row < rows.Rows(); ++row) {
        RecordCounts& count = counts[rows.Text(row, 0)];
        (kind == LogKind::General ? count.general : count.super) = rows.Integer(row, 1);
      }
    }
    return counts;
  }

  std::vector<LeaseRow> Leases() override {
    const std::lock_guard lock(reader_mutex_);
    // An expired lease stays in its table until someone takes or releases it, so it has to be
    // filtered out here.
    const PgResult rows = Reader().Query(
        "SELECT terminal, holder, to_char(expires AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD HH24:MI:SS.MS') FROM leases WHERE expires > now() ORDER BY terminal",
        {});
    std::vector<LeaseRow> leases;
    for (int row = 0; row < rows.Rows(); ++row) {
      leases.push_back({rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2)});
    }
    return leases;
  }

  std::vector<CollectionRun> Runs(size_t limit) override {
    // Pending runs are written first so that the newest are in the answer. This comes before the
    // loan below: FlushRuns borrows a connection itself, and threads that held one while waiting
    // for a second could use up the pool and wait forever.
    FlushRuns();
    Lent lent(*this);
    const PgResult rows = lent.connection.Query(
        "SELECT terminal, log, to_char(started, 'YYYY-MM-DD HH24:MI:SS.MS'), "
        "to_char(ended, 'YYYY-MM-DD HH24:MI:SS.MS'), records, outcome, cause, holder "
        "FROM collection_runs ORDER BY id DESC LIMIT $1",
        {std::to_string(limit)});
    std::vector<CollectionRun> runs;
    for (int row = 0; row < rows.Rows(); ++row) {
      runs.push_back({rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2), rows.Text(row, 3),
                      rows.Integer(row, 4), rows.Text(row, 5), rows.Text(row, 6),
                      rows.Text(row, 7)});
    }
    return runs;
  }

 private:
  // Records' query, after a key and to a limit when given. The order is the
  // terminal's time text's (raw_time), as SQLite keeps it, so that a record
  // whose date no calendar has still has its place in it.
  std::vector<StoredRecord> SelectRecords(const RecordQuery& query,
                                          const std::optional<RecordKey>& after,
                                          std::optional<size_t> limit) {
    const std::lock_guard lock(reader_mutex_);
    PgConnection& reader = Reader();
    const LogTable& table = TableOf(query.kind);
    std::string sql = "SELECT terminal, epoch, position, raw_time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql += std::string(" FROM ") + table.table + " WHERE true";
    std::vector<std::string> values;
    // Adds a value and returns the placeholder for it. Each call returns the number its own value
    // got, so a text with several calls in one expression is right in whatever order they are
    // evaluated.
    const auto parameter = [&](const std::string& value) {
      values.push_back(value);
      return "$" + std::to_string(values.size());
    };
    if (!query.terminal.empty()) sql += " AND terminal = " + parameter(query.terminal);
    if (query.enroll) {
      // The one filter reads a different column in each log: enroll in the general log, target in
      // the super log.
      sql += std::string(query.kind == LogKind::General ? " AND enroll = " : " AND target = ") +
             parameter(std::to_string(*query.enroll)) + "::bigint";
    }
    if (!query.since.empty()) sql += " AND time >= " + parameter(query.since) + "::timestamp";
    if (!query.until.empty()) sql += " AND time <= " + parameter(query.until) + "::timestamp";
    if (after) {
      // Compares whole rows, over the same four columns and in the same order as ORDER BY, so a
      // page starts right after the last key of the one before. After position 7 comes position 8
      // of the same time, terminal and epoch, with none repeated or skipped among equal times.
      sql += " AND (raw_time, terminal, epoch, position) > (" + parameter(after->time) + ", " +
             parameter(after->terminal) + ", " + parameter(std::to_string(after->epoch)) +
             "::bigint, " + parameter(std::to_string(after->position)) + "::bigint)";
    }
    sql += " ORDER BY raw_time, terminal, epoch, position";
    if (limit) sql += " LIMIT " + parameter(std::to_string(*limit)) + "::bigint";
    const PgResult rows = reader.Query(sql, values);
    std::vector<StoredRecord> out;
    for (int row = 0; row < rows.Rows(); ++row) {
      StoredRecord stored{rows.Text(row, 0), rows.Integer(row, 1), rows.Integer(row, 2), {}};
      stored.record.time = rows.Text(row, 3);
      for (size_t i = 0; i < table.columns.size(); ++i) {
        // The first four columns are the terminal, epoch, position and raw_time, so the log's own
        // values start at column 4.
        stored.record.values.push_back(rows.Integer(row, static_cast<int>(i + 4)));
      }
      out.push_back(std::move(stored));
    }
    return out;
  }

  // bytea's hex text (encode(..., 'hex')) as its bytes.
  static std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte: 4100 becomes the letter A and a zero byte. Events asks for hex
    // because Text stops at the first zero byte and would cut a raw payload short.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
  }

  static const char* EpochColumn(LogKind kind) {
    return kind == LogKind::General ? "general_epoch" : "super_epoch";
  }

  // The reads' connection, opened again when it broke.
  PgConnection& Reader() {
    // The caller must hold reader_mutex_ for as long as it uses the connection, as a libpq
    // connection serves one thread at a time. Reconnect acts on a break that is already known; one
    // found by the next statement is handled when that statement is sent.
    reader_->Reconnect();
    return *reader_;
  }

  static constexpr size_t kMostPendingRuns = 256;

  // Runs are written inside the transaction of a commit (or of FlushRuns):
  // taken from the kept ones at its start, and put back when it fails.
  std::vector<CollectionRun> TakeRuns() {
    const std::lock_guard lock(runs_mutex_);
    return std::exchange(pending_runs_, {});
  }
  void PutBackRuns(std::vector<CollectionRun> runs) {
    const std::lock_guard lock(runs_mutex_);
    // The returned runs are the older ones and go in front; those recorded while the transaction
    // was failing follow, so the ids keep the order of recording.
    runs.insert(runs.end(), pending_runs_.begin(), pending_runs_.end());
    pending_runs_ = std::move(runs);
  }
  static void WriteRuns(PgConnection& writer, const std::vector<CollectionRun>& runs,
                        const std::string& holder) {
    for (const CollectionRun& run : runs) {
      writer.Query(
          "INSERT INTO collection_runs (terminal, log, started, ended, records, outcome, cause, "
          "holder) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
          {run.terminal, run.log, run.started, run.ended, std::to_string(run.records), run.outcome,
           run.cause, holder});
    }
  }

  std::string Holder() {
    const std::lock_guard lock(settings_mutex_);
    return holder_;
  }
  std::string Publisher() {
    const std::lock_guard lock(settings_mutex_);
    return publisher_;
  }
  std::chrono::seconds Period() {
    const std::lock_guard lock(settings_mutex_);
    return period_;
  }

  // A writing connection lent to one transaction, opened (or opened again)
  // when needed; back to the pool when it goes.
  struct Lent {
    // The members are initialized in the order they are declared, so slot must stay ahead of
    // connection, which looks it up. When Borrow throws, no Lent exists and its destructor does
    // not run, which is why Borrow gives the slot back itself.
    explicit Lent(PostgresStore& owner)
        : store(owner), slot(owner.Borrow()), connection(*owner.writers_[slot]) {}
    ~Lent() { store.GiveBack(slot); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    PostgresStore& store;
    size_t slot;
    PgConnection& connection;
  };
  size_t Borrow() {
    std::unique_lock lock(pool_mutex_);
    pool_free_.wait(lock,
                    [&] { return std::find(busy_.begin(), busy_.end(), false) != busy_.end(); });
    // An open connection first: another opens only when commits overlap.
    size_t slot = kWriters;
    for (size_t i = 0; i < kWriters; ++i) {
      // Takes the first free slot, and changes to a later one only if that is open and the one
      // chosen is not. With slot 0 busy and only 0 and 2 open, slot 1 is chosen first and then
      // replaced by 2.
      if (!busy_[i] && (slot == kWriters || (writers_[i] && !writers_[slot]))) slot = i;
    }
    busy_[slot] = true;
    // Opening or resetting a connection can take long, so it is done without the pool's mutex. The
    // busy flag already reserves the slot, and nobody else touches its pointer until it is given
    // back.
    lock.unlock();
    try {
      if (!writers_[slot]) writers_[slot] = std::make_unique<PgConnection>(conninfo_);
      writers_[slot]->Reconnect();
    } catch (...) {
      GiveBack(slot);
      throw;
    }
    return slot;
  }
  void GiveBack(size_t slot) {
    {
      const std::lock_guard lock(pool_mutex_);
      busy_[slot] = false;
    }
    pool_free_.notify_one();
  }

  static void AddTerminal(PgConnection& connection, const std::string& terminal) {
    connection.Query("INSERT INTO terminals (name) VALUES ($1) ON CONFLICT (name) DO NOTHING",
                     {terminal});
  }

  // Messages into the outbox by COPY, in their order (the ids follow it).
  static void PutInOutbox(PgConnection& writer, const std::string& publisher,
                          const std::vector<OutboxMessage>& messages) {
    if (messages.empty()) return;
    {
      const PgResult copy(
          PQexec(writer.get(), "COPY outbox (publisher, topic, payload) FROM STDIN"));
      if (PQresultStatus(copy.get()) != PGRES_COPY_IN) throw StoreError(writer.Words());
    }
    std::string data;
    const std::string lead = CopyText(publisher) + '\t';
    for (const OutboxMessage& message : messages) {
      // The columns follow the COPY statement's list: publisher, topic, payload. The publisher is
      // the same for every row, so it is escaped once, ahead of the loop.
      data += lead + CopyText(message.topic) + '\t' + CopyText(message.payload) + '\n';
      // Sent in pieces of a little over 1 MiB, which bounds the memory used and keeps each size
      // within the int that libpq takes. Put empties the buffer, so the loop goes on with a fresh
      // one.
      if (data.size() > (1 << 20)) Put(writer, data);
    }
    EndCopy(writer, data);
  }

  static void EndCopy(PgConnection& writer, std::string& data) {
    Put(writer, data);
    if (PQputCopyEnd(writer.get(), nullptr) != 1) throw StoreError(writer.Words());
    // The server reports bad rows only once the copy has ended, so this result decides whether the
    // data went in. The results must then be read until there are none, or the connection refuses
    // the next statement as still busy.
    const PgResult copied(PQgetResult(writer.get()));
    if (PQresultStatus(copied.get()) != PGRES_COMMAND_OK) throw StoreError(writer.Words());
    while (PGresult* more = PQgetResult(writer.get())) PQclear(more);
  }

  // The batches' records by COPY into a table of the transaction's own,
  // then into the log's table in one statement; the keys that went in
  // (rather than being there already) into `inserted` when it is given.
  static void CopyIn(PgConnection& writer, LogKind kind,
                     const std::vector<const LogBatch*>& batches, std::set<InsertedKey>* inserted) {
    const LogTable& table = TableOf(kind);
    std::string columns = "terminal, epoch, position, raw_time";
    for (const char* column : table.columns) columns += std::string(", ") + column;
    const std::string incoming = kind == LogKind::General ? "incoming_general" : "incoming_super";
    // The temporary table belongs to the connection and survives its transactions, hence IF NOT
    // EXISTS. ON COMMIT DELETE ROWS empties it for the next commit, and after a rollback its rows
    // are gone as well, so no transaction sees another's.
    writer.Execute("CREATE TEMPORARY TABLE IF NOT EXISTS " + incoming + " (LIKE " + table.table +
                   ") ON COMMIT DELETE ROWS");
    {
      const PgResult copy(
          PQexec(writer.get(), ("COPY " + incoming + " (" + columns + ") FROM STDIN").c_str()));
      if (PQresultStatus(copy.get()) != PGRES_COPY_IN) throw StoreError(writer.Words());
    }
    std::string data;
    for (const LogBatch* batch : batches) {
      int64_t position = batch->first_position;
      const std::string lead =
          CopyText(batch->terminal) + '\t' + std::to_string(batch->epoch) + '\t';
      for (const LogRecord& record : batch->records) {
        data += lead + std::to_string(position++) + '\t' + CopyText(record.time);
        for (const int64_t value : record.values) data += '\t' + std::to_string(value);
        data += '\n';
        if (data.size() > (1 << 20)) Put(writer, data);
      }
    }
    EndCopy(writer, data);
    // COPY itself has no way to pass over rows that exist already, which is why the records take
    // this second step. A position already stored keeps its first record, and the time column is
    // derived here from raw_time.
    const std::string insert = "INSERT INTO " + std::string(table.table) + " (" + columns +
                               ", time) SELECT " + columns + ", tolva_timestamp(raw_time) FROM " +
                               incoming + " ON CONFLICT (terminal, epoch, position) DO NOTHING";
    if (inserted == nullptr) {
      writer.Execute(insert);
      return;
    }
    // With DO NOTHING, RETURNING gives only the rows really inserted, which is what separates new
    // records from those sent before.
    const PgResult rows = writer.Query(insert + " RETURNING terminal, epoch, position", {});
    for (int row = 0; row < rows.Rows(); ++row) {
      inserted->insert({rows.Text(row, 0), kind, rows.Integer(row, 1), rows.Integer(row, 2)});
    }
  }

  static void Put(PgConnection& writer, std::string& data) {
    if (!data.empty() &&
        PQputCopyData(writer.get(), data.data(), static_cast<int>(data.size())) != 1) {
      throw StoreError(writer.Words());
    }
    data.clear();
  }

  // Each migration and its version in one transaction; the versions applied
  // are the rows of schema_migrations.
  static void Migrate(PgConnection& writer) {
    writer.Execute("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY)");
    const PgResult at = writer.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    const int64_t version = at.Integer(0, 0);
    const auto& migrations = PostgresMigrations();
    // A newer program has changed this schema in ways this one does not know, so it stops before
    // writing to it.
    if (version > static_cast<int64_t>(migrations.size())) {
      throw StoreError("the database's schema is version " + std::to_string(version) +
                       ", newer than this program's " + std::to_string(migrations.size()));
    }
    // Versions count from 1 and the list from 0, so migrations[next] brings the schema to version
    // next + 1. At version 3 with five migrations, indexes 3 and 4 are run and recorded as 4 and
    // 5.
    for (size_t next = static_cast<size_t>(version); next < migrations.size(); ++next) {
      writer.InTransaction([&] {
        // Several collectors starting at once: one migrates, the others wait.
        writer.Execute("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
        // Asked again under the lock, because the version read above may be out of date: a
        // collector that waited here finds the row the other one committed and leaves the
        // migration out.
        const PgResult done = writer.Query("SELECT 1 FROM schema_migrations WHERE version = $1",
                                           {std::to_string(next + 1)});
        if (done.Rows() == 0) {
          writer.Execute(std::string(migrations[next]));
          writer.Query("INSERT INTO schema_migrations (version) VALUES ($1)",
                       {std::to_string(next + 1)});
        }
      });
    }
  }

  // Commits of several committers at once (GroupCommit), runs and events.
  static constexpr size_t kWriters = 4;
  const std::string conninfo_;
  // An empty pointer is a slot not opened yet. Only the thread that set a slot's busy flag may use
  // or replace its connection.
  std::array<std::unique_ptr<PgConnection>, kWriters> writers_;
  std::array<bool, kWriters> busy_{};
  std::mutex pool_mutex_;
  std::condition_variable pool_free_;
  std::vector<CollectionRun> pending_runs_;
  std::mutex runs_mutex_;
  std::unique_ptr<PgConnection> reader_;  // cursors, records and leases
  std::mutex reader_mutex_;
  // UseLeases; empty: no leases.
  std::mutex settings_mutex_;
  std::string holder_;
  // Also how long a publisher's row lasts in KeepOutbox, so it needs a value even when UseLeases
  // is not called.
  std::chrono::seconds period_{30};
  std::string publisher_;  // UseOutbox; empty: no outbox
};

}  // namespace

// Returns once the schema is up to date, which can mean waiting for another collector's migration.
// Throws StoreError when the database cannot be opened or its schema is too new.
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo) {
  return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace tolva_collect
