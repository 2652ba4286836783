#include "store/postgres_store.h"

#include <libpq-fe.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "store/schema.h"

namespace tolva_collect {
namespace {

// One result, cleared when it goes.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;
  PGresult* get() const { return result_; }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  int64_t Integer(int row, int column) const { return std::stoll(Text(row, column)); }

 private:
  PGresult* result_;
};

// A text of COPY's text format: backslash, tab and line ends escaped.
std::string CopyText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '\t' || c == '\n' || c == '\r') out += '\\';
    out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
  }
  return out;
}

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (conn_ == nullptr) throw StoreError("PostgreSQL: out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string words = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw StoreError("cannot open the database: " + Trimmed(words));
    }
    // The server's notices (a temporary table already there) are not ours to print.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    try {
      Migrate();
    } catch (...) {
      PQfinish(conn_);  // no destructor runs for a constructor that throws
      throw;
    }
  }
  ~PostgresStore() override {
    try {
      FlushRunsLocked();
    } catch (...) {  // the runs of a store whose database went go with it
    }
    PQfinish(conn_);
  }

  LogCursor Cursor(const std::string& terminal, LogKind kind) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    LogCursor cursor;
    const Result epoch = Query(
        std::string("SELECT ") + EpochColumn(kind) + " FROM terminals WHERE name = $1", {terminal});
    if (epoch.Rows() == 1) cursor.epoch = epoch.Integer(0, 0);
    const Result last = Query(std::string("SELECT COALESCE(MAX(position), 0) FROM ") +
                                  TableOf(kind).table + " WHERE terminal = $1 AND epoch = $2",
                              {terminal, std::to_string(cursor.epoch)});
    cursor.position = last.Integer(0, 0);
    return cursor;
  }

  std::optional<LogRecord> RecordAt(const std::string& terminal, LogKind kind, int64_t epoch,
                                    int64_t position) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    const LogTable& table = TableOf(kind);
    std::string sql = "SELECT raw_time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql += std::string(" FROM ") + table.table +
           " WHERE terminal = $1 AND epoch = $2 AND position = $3";
    const Result row = Query(sql, {terminal, std::to_string(epoch), std::to_string(position)});
    if (row.Rows() == 0) return std::nullopt;
    LogRecord record;
    record.time = row.Text(0, 0);
    for (size_t i = 0; i < table.columns.size(); ++i) {
      record.values.push_back(row.Integer(0, static_cast<int>(i + 1)));
    }
    return record;
  }

  void Commit(const std::string& terminal, LogKind kind, int64_t epoch, int64_t first_position,
              const std::vector<LogRecord>& records) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    const LogTable& table = TableOf(kind);
    for (const LogRecord& record : records) {
      if (record.values.size() != table.columns.size()) {
        throw StoreError("a record with " + std::to_string(record.values.size()) +
                         " values for the " + table.name + " log");
      }
    }
    InTransaction([&] {
      AddTerminal(terminal);
      if (!holder_.empty()) {
        // The lease, locked until the commit: a collector whose lease ran
        // out (and another took it) stores nothing more.
        const Result held = Query(
            "SELECT 1 FROM leases WHERE terminal = $1 AND holder = $2 AND expires > now() "
            "FOR UPDATE",
            {terminal, holder_});
        if (held.Rows() == 0) {
          throw StoreError("the lease of " + terminal + " is no longer " + holder_ + "'s");
        }
      }
      Query(std::string("UPDATE terminals SET ") + EpochColumn(kind) + " = $1 WHERE name = $2",
            {std::to_string(epoch), terminal});
      if (!records.empty()) CopyIn(terminal, kind, epoch, first_position, records);
      WriteRuns();
    });
    pending_runs_.clear();
  }

  void RecordRun(const CollectionRun& run) override {
    const std::lock_guard lock(mutex_);
    pending_runs_.push_back(run);
    if (pending_runs_.size() >= kMostPendingRuns) FlushRunsLocked();
  }

  void FlushRuns() override {
    const std::lock_guard lock(mutex_);
    FlushRunsLocked();
  }

  void StoreEvents(const std::vector<PushedEvent>& events) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    InTransaction([&] {
      for (const PushedEvent& event : events) {
        // The payload as bytes: a terminal's text need not be UTF-8.
        const char* values[] = {event.received.c_str(), event.payload.data()};
        const int lengths[] = {0, static_cast<int>(event.payload.size())};
        const int formats[] = {0, 1};
        const Result inserted(PQexecParams(conn_,
                                           "INSERT INTO events (received, payload) VALUES ($1, $2)",
                                           2, nullptr, values, lengths, formats, 0));
        if (PQresultStatus(inserted.get()) != PGRES_COMMAND_OK) throw StoreError(Words());
      }
    });
  }

  void UseLeases(const std::string& holder, std::chrono::seconds period) override {
    const std::lock_guard lock(mutex_);
    holder_ = holder;
    period_ = period;
  }

  bool TakeLease(const std::string& terminal) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    if (holder_.empty()) return true;
    AddTerminal(terminal);
    bool taken = false;
    InTransaction([&] {
      // A lease another collector is taking or renewing right now is
      // skipped, not waited for.
      const Result lease = Query(
          "SELECT holder = $2 OR expires <= now() FROM leases WHERE terminal = $1 "
          "FOR UPDATE SKIP LOCKED",
          {terminal, holder_});
      const std::string seconds = std::to_string(period_.count());
      if (lease.Rows() == 1) {
        if (lease.Text(0, 0) == "t") {
          Query(
              "UPDATE leases SET holder = $2, expires = now() + make_interval(secs => $3) "
              "WHERE terminal = $1",
              {terminal, holder_, seconds});
          taken = true;
        }
      } else {
        // No lease yet, or one locked by another collector's transaction:
        // the insert takes it only in the first case.
        const Result inserted = Query(
            "INSERT INTO leases (terminal, holder, expires) "
            "VALUES ($1, $2, now() + make_interval(secs => $3)) ON CONFLICT (terminal) DO NOTHING",
            {terminal, holder_, seconds});
        taken = std::string(PQcmdTuples(inserted.get())) == "1";
      }
    });
    return taken;
  }

  void ReleaseLease(const std::string& terminal) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    if (holder_.empty()) return;
    Query("DELETE FROM leases WHERE terminal = $1 AND holder = $2", {terminal, holder_});
  }

  std::vector<StoredRecord> Records(const RecordQuery& query) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    const LogTable& table = TableOf(query.kind);
    std::string sql = "SELECT terminal, epoch, position, raw_time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql += std::string(" FROM ") + table.table + " WHERE true";
    std::vector<std::string> values;
    const auto parameter = [&](const std::string& value) {
      values.push_back(value);
      return "$" + std::to_string(values.size());
    };
    if (!query.terminal.empty()) sql += " AND terminal = " + parameter(query.terminal);
    if (query.enroll) {
      sql += std::string(query.kind == LogKind::General ? " AND enroll = " : " AND target = ") +
             parameter(std::to_string(*query.enroll)) + "::bigint";
    }
    if (!query.since.empty()) sql += " AND time >= " + parameter(query.since) + "::timestamp";
    if (!query.until.empty()) sql += " AND time <= " + parameter(query.until) + "::timestamp";
    sql += " ORDER BY time, terminal, epoch, position";
    const Result rows = Query(sql, values);
    std::vector<StoredRecord> out;
    for (int row = 0; row < rows.Rows(); ++row) {
      StoredRecord stored{rows.Text(row, 0), rows.Integer(row, 1), rows.Integer(row, 2), {}};
      stored.record.time = rows.Text(row, 3);
      for (size_t i = 0; i < table.columns.size(); ++i) {
        stored.record.values.push_back(rows.Integer(row, static_cast<int>(i + 4)));
      }
      out.push_back(std::move(stored));
    }
    return out;
  }

  std::vector<CollectionRun> Runs(size_t limit) override {
    const std::lock_guard lock(mutex_);
    Reconnect();
    FlushRunsLocked();
    const Result rows = Query(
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
  static const char* EpochColumn(LogKind kind) {
    return kind == LogKind::General ? "general_epoch" : "super_epoch";
  }
  static std::string Trimmed(std::string words) {
    while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
    return words;
  }
  std::string Words() const { return "PostgreSQL: " + Trimmed(PQerrorMessage(conn_)); }

  // A connection that broke (the server restarted) is opened again.
  void Reconnect() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
      throw StoreError("the database is not reachable: " + Words());
  }

  void Execute(const char* sql) {
    const Result result(PQexec(conn_, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StoreError(Words());
  }

  // Values are sent as parameters, never in the statement's text.
  Result Query(const std::string& sql, const std::vector<std::string>& values) {
    std::vector<const char*> pointers;
    for (const std::string& value : values) pointers.push_back(value.c_str());
    Result result(PQexecParams(conn_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StoreError(Words());
    return result;
  }

  // Runs body in one transaction, rolled back when it throws.
  template <typename Body>
  void InTransaction(Body body) {
    Execute("BEGIN");
    try {
      body();
      Execute("COMMIT");
    } catch (...) {
      PQclear(PQexec(conn_, "ROLLBACK"));
      throw;
    }
  }

  static constexpr size_t kMostPendingRuns = 256;

  // The kept runs, inside the caller's transaction; kept until it commits.
  void WriteRuns() {
    for (const CollectionRun& run : pending_runs_) {
      Query(
          "INSERT INTO collection_runs (terminal, log, started, ended, records, outcome, cause, "
          "holder) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
          {run.terminal, run.log, run.started, run.ended, std::to_string(run.records), run.outcome,
           run.cause, holder_});
    }
  }

  void FlushRunsLocked() {
    if (pending_runs_.empty()) return;
    Reconnect();
    InTransaction([&] { WriteRuns(); });
    pending_runs_.clear();
  }

  void AddTerminal(const std::string& terminal) {
    Query("INSERT INTO terminals (name) VALUES ($1) ON CONFLICT (name) DO NOTHING", {terminal});
  }

  void CopyIn(const std::string& terminal, LogKind kind, int64_t epoch, int64_t first_position,
              const std::vector<LogRecord>& records) {
    const LogTable& table = TableOf(kind);
    std::string columns = "terminal, epoch, position, raw_time";
    for (const char* column : table.columns) columns += std::string(", ") + column;
    Execute(
        "CREATE TEMPORARY TABLE IF NOT EXISTS incoming_general (LIKE general_records) ON COMMIT "
        "DELETE ROWS");
    Execute(
        "CREATE TEMPORARY TABLE IF NOT EXISTS incoming_super (LIKE super_records) ON COMMIT DELETE "
        "ROWS");
    const std::string incoming = kind == LogKind::General ? "incoming_general" : "incoming_super";
    {
      const Result copy(
          PQexec(conn_, ("COPY " + incoming + " (" + columns + ") FROM STDIN").c_str()));
      if (PQresultStatus(copy.get()) != PGRES_COPY_IN) throw StoreError(Words());
    }
    std::string data;
    int64_t position = first_position;
    const std::string name = CopyText(terminal);
    for (const LogRecord& record : records) {
      data += name + '\t' + std::to_string(epoch) + '\t' + std::to_string(position++) + '\t' +
              CopyText(record.time);
      for (const int64_t value : record.values) data += '\t' + std::to_string(value);
      data += '\n';
      if (data.size() > (1 << 20)) Put(data);
    }
    Put(data);
    if (PQputCopyEnd(conn_, nullptr) != 1) throw StoreError(Words());
    const Result copied(PQgetResult(conn_));
    if (PQresultStatus(copied.get()) != PGRES_COMMAND_OK) throw StoreError(Words());
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    Execute(("INSERT INTO " + std::string(table.table) + " (" + columns + ", time) SELECT " +
             columns + ", tolva_timestamp(raw_time) FROM " + incoming +
             " ON CONFLICT (terminal, epoch, position) DO NOTHING")
                .c_str());
  }

  void Put(std::string& data) {
    if (!data.empty() && PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1) {
      throw StoreError(Words());
    }
    data.clear();
  }

  // Each migration and its version in one transaction; the versions applied
  // are the rows of schema_migrations.
  void Migrate() {
    Execute("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY)");
    const Result at = Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    const int64_t version = at.Integer(0, 0);
    const auto& migrations = PostgresMigrations();
    if (version > static_cast<int64_t>(migrations.size())) {
      throw StoreError("the database's schema is version " + std::to_string(version) +
                       ", newer than this program's " + std::to_string(migrations.size()));
    }
    for (size_t next = static_cast<size_t>(version); next < migrations.size(); ++next) {
      InTransaction([&] {
        // Several collectors starting at once: one migrates, the others wait.
        Execute("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
        const Result done =
            Query("SELECT 1 FROM schema_migrations WHERE version = $1", {std::to_string(next + 1)});
        if (done.Rows() == 0) {
          Execute(std::string(migrations[next]).c_str());
          Query("INSERT INTO schema_migrations (version) VALUES ($1)", {std::to_string(next + 1)});
        }
      });
    }
  }

  PGconn* conn_;
  std::vector<CollectionRun> pending_runs_;
  std::string holder_;  // UseLeases; empty: no leases
  std::chrono::seconds period_{30};
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo) {
  return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace tolva_collect
