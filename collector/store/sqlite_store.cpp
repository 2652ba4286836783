#include "store/sqlite_store.h"

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "store/schema.h"

namespace tolva_collect {
namespace {

// One prepared statement, reset and unbound after each use.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      throw StoreError("SQLite: " + std::string(sqlite3_errmsg(db)) + " in " + sql);
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // The named parameter, when the statement holds it (an empty filter adds
  // none to the query).
  template <typename T>
  Statement& BindIfPresent(const char* name, const T& value) {
    const int index = sqlite3_bind_parameter_index(statement_, name);
    if (index > 0) Bind(index, value);
    return *this;
  }
  // Whether a row came; throws on an error.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw StoreError("SQLite: " + std::string(sqlite3_errmsg(db_)));
  }
  void Run() {
    Step();
    Reset();
  }
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    const auto* text = sqlite3_column_text(statement_, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
  }

 private:
  void Check(int result) {
    if (result != SQLITE_OK) throw StoreError("SQLite: " + std::string(sqlite3_errmsg(db_)));
  }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::filesystem::path& file) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (sqlite3_open_v2(file.string().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string words = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open the database " + file.string() + ": " + words);
    }
    try {
      // Another process (tolvactl records beside tolvad) waits its turn.
      sqlite3_busy_timeout(db_, 10000);
      Execute("PRAGMA journal_mode = WAL");
      Execute("PRAGMA synchronous = FULL");  // a commit is on the disk when it returns
      Execute("PRAGMA foreign_keys = ON");
      Migrate();
    } catch (...) {
      sqlite3_close(db_);  // no destructor runs for a constructor that throws
      throw;
    }
  }
  ~SqliteStore() override {
    try {
      FlushRunsLocked();
    } catch (...) {  // the runs of a store that failed go with it
    }
    sqlite3_close(db_);
  }

  LogCursor Cursor(const std::string& terminal, LogKind kind) override {
    const std::lock_guard lock(mutex_);
    LogCursor cursor;
    Statement epoch(db_,
                    std::string("SELECT ") + EpochColumn(kind) + " FROM terminals WHERE name = ?");
    epoch.Bind(1, terminal);
    if (epoch.Step()) cursor.epoch = epoch.Integer(0);
    Statement last(db_, std::string("SELECT COALESCE(MAX(position), 0) FROM ") +
                            TableOf(kind).table + " WHERE terminal = ? AND epoch = ?");
    last.Bind(1, terminal).Bind(2, cursor.epoch);
    if (last.Step()) cursor.position = last.Integer(0);
    return cursor;
  }

  std::optional<LogRecord> RecordAt(const std::string& terminal, LogKind kind, int64_t epoch,
                                    int64_t position) override {
    const std::lock_guard lock(mutex_);
    const LogTable& table = TableOf(kind);
    std::string sql = "SELECT time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql +=
        std::string(" FROM ") + table.table + " WHERE terminal = ? AND epoch = ? AND position = ?";
    Statement select(db_, sql);
    select.Bind(1, terminal).Bind(2, epoch).Bind(3, position);
    if (!select.Step()) return std::nullopt;
    LogRecord record;
    record.time = select.Text(0);
    for (size_t i = 0; i < table.columns.size(); ++i) {
      record.values.push_back(select.Integer(static_cast<int>(i + 1)));
    }
    return record;
  }

  void Commit(const std::string& terminal, LogKind kind, int64_t epoch, int64_t first_position,
              const std::vector<LogRecord>& records) override {
    const std::lock_guard lock(mutex_);
    const LogTable& table = TableOf(kind);
    InTransaction([&] {
      AddTerminal(terminal);
      Statement set_epoch(
          db_, std::string("UPDATE terminals SET ") + EpochColumn(kind) + " = ? WHERE name = ?");
      set_epoch.Bind(1, epoch).Bind(2, terminal).Run();
      std::string sql =
          std::string("INSERT INTO ") + table.table + " (terminal, epoch, position, time";
      std::string values = "?, ?, ?, ?";
      for (const char* column : table.columns) {
        sql += std::string(", ") + column;
        values += ", ?";
      }
      sql += ") VALUES (" + values + ") ON CONFLICT (terminal, epoch, position) DO NOTHING";
      Statement insert(db_, sql);
      int64_t position = first_position;
      for (const LogRecord& record : records) {
        if (record.values.size() != table.columns.size()) {
          throw StoreError("a record with " + std::to_string(record.values.size()) +
                           " values for the " + table.name + " log");
        }
        insert.Bind(1, terminal).Bind(2, epoch).Bind(3, position++).Bind(4, record.time);
        for (size_t i = 0; i < record.values.size(); ++i) {
          insert.Bind(static_cast<int>(i + 5), record.values[i]);
        }
        insert.Run();
      }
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
    InTransaction([&] {
      Statement insert(db_, "INSERT INTO events (received, payload) VALUES (?, ?)");
      for (const PushedEvent& event : events) {
        insert.Bind(1, event.received).Bind(2, event.payload).Run();
      }
    });
  }

  // One collector has the file to itself.
  void UseLeases(const std::string& holder, std::chrono::seconds) override {
    const std::lock_guard lock(mutex_);
    holder_ = holder;
  }
  bool TakeLease(const std::string&) override { return true; }
  void ReleaseLease(const std::string&) override {}

  std::vector<StoredRecord> Records(const RecordQuery& query) override {
    const std::lock_guard lock(mutex_);
    const LogTable& table = TableOf(query.kind);
    std::string sql = "SELECT terminal, epoch, position, time";
    for (const char* column : table.columns) sql += std::string(", ") + column;
    sql += std::string(" FROM ") + table.table + " WHERE 1 = 1";
    if (!query.terminal.empty()) sql += " AND terminal = :terminal";
    if (query.enroll) {
      sql += query.kind == LogKind::General ? " AND enroll = :enroll" : " AND target = :enroll";
    }
    if (!query.since.empty()) sql += " AND time >= :since";
    if (!query.until.empty()) sql += " AND time <= :until";
    sql += " ORDER BY time, terminal, epoch, position";
    Statement select(db_, sql);
    select.BindIfPresent(":terminal", query.terminal).BindIfPresent(":since", query.since);
    select.BindIfPresent(":until", query.until);
    if (query.enroll) select.BindIfPresent(":enroll", *query.enroll);
    std::vector<StoredRecord> rows;
    while (select.Step()) {
      StoredRecord row;
      row.terminal = select.Text(0);
      row.epoch = select.Integer(1);
      row.position = select.Integer(2);
      row.record.time = select.Text(3);
      for (size_t i = 0; i < table.columns.size(); ++i) {
        row.record.values.push_back(select.Integer(static_cast<int>(i + 4)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::vector<CollectionRun> Runs(size_t limit) override {
    const std::lock_guard lock(mutex_);
    FlushRunsLocked();
    Statement select(db_,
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
  static const char* EpochColumn(LogKind kind) {
    return kind == LogKind::General ? "general_epoch" : "super_epoch";
  }

  void Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string words = error != nullptr ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw StoreError("SQLite: " + words);
    }
  }

  // Runs body in one transaction, rolled back when it throws.
  template <typename Body>
  void InTransaction(Body body) {
    Execute("BEGIN IMMEDIATE");
    try {
      body();
      Execute("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  static constexpr size_t kMostPendingRuns = 256;

  // The kept runs, inside the caller's transaction; kept until it commits.
  void WriteRuns() {
    if (pending_runs_.empty()) return;
    Statement insert(db_,
                     "INSERT INTO collection_runs (terminal, log, started, ended, records, "
                     "outcome, cause, holder) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const CollectionRun& run : pending_runs_) {
      insert.Bind(1, run.terminal).Bind(2, run.log).Bind(3, run.started).Bind(4, run.ended);
      insert.Bind(5, run.records).Bind(6, run.outcome).Bind(7, run.cause).Bind(8, holder_).Run();
    }
  }

  void FlushRunsLocked() {
    if (pending_runs_.empty()) return;
    InTransaction([&] { WriteRuns(); });
    pending_runs_.clear();
  }

  void AddTerminal(const std::string& terminal) {
    Statement insert(db_, "INSERT INTO terminals (name) VALUES (?) ON CONFLICT (name) DO NOTHING");
    insert.Bind(1, terminal).Run();
  }

  // Each migration and its new version in one transaction.
  void Migrate() {
    Statement version(db_, "PRAGMA user_version");
    version.Step();
    const int64_t at = version.Integer(0);
    version.Reset();
    const auto& migrations = SqliteMigrations();
    if (at > static_cast<int64_t>(migrations.size())) {
      throw StoreError("the database's schema is version " + std::to_string(at) +
                       ", newer than this program's " + std::to_string(migrations.size()));
    }
    for (size_t next = static_cast<size_t>(at); next < migrations.size(); ++next) {
      InTransaction([&] {
        Execute(std::string(migrations[next]).c_str());
        Execute(("PRAGMA user_version = " + std::to_string(next + 1)).c_str());
      });
    }
  }

  sqlite3* db_ = nullptr;
  std::vector<CollectionRun> pending_runs_;
  std::string holder_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file) {
  return std::make_unique<SqliteStore>(file);
}

}  // namespace tolva_collect
