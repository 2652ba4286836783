// One connection to an SQLite file and its prepared statements, for the
// SQLite store: errors come out as StoreError with SQLite's own words.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/store.h"

namespace tolva_collect {

// One prepared statement, reset and unbound after each use.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value);
  // The text is copied only when `copy`: a text that outlives the step
  // need not be.
  Statement& Bind(int index, const std::string& text, bool copy = true);
  Statement& Bind(int index, const std::vector<uint8_t>& bytes);
  Statement& BindNull(int index);
  // The named parameter, when the statement holds it (an empty filter adds
  // none to the query).
  template <typename T>
  Statement& BindIfPresent(const char* name, const T& value) {
    const int index = sqlite3_bind_parameter_index(statement_, name);
    if (index > 0) Bind(index, value);
    return *this;
  }
  // Whether a row came; throws on an error.
  bool Step();
  void Run() {
    Step();
    Reset();
  }
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column);
  // The column's bytes whole, a NUL among them included.
  std::string Bytes(int column);
  bool IsNull(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::vector<uint8_t> Blob(int column);

 private:
  void Check(int result);
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteConnection {
 public:
  // Opens (and makes, with its folder) the file: write-ahead log, every
  // commit on the disk when it returns, waiting up to 10 s for another
  // process's transaction.
  explicit SqliteConnection(const std::filesystem::path& file);
  ~SqliteConnection() { sqlite3_close(db_); }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* get() const { return db_; }
  void Execute(const std::string& sql);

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

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tolva_collect
