/*
 * Wraps SQLite's C calls so that a failing result code becomes a StoreError. A Statement is
 * prepared once, then bound, stepped and read column by column, and must be reset before it is
 * bound again. A SqliteConnection sets its file up for durable commits and must outlive the
 * statements prepared on it.
 */
#include "store/sqlite_connection.h"

namespace tolva_collect {

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
    // A failed prepare leaves statement_ null, so nothing is left to finalize although the
    // destructor will not run.
    throw StoreError("SQLite: " + std::string(sqlite3_errmsg(db)) + " in " + sql);
  }
}

Statement& Statement::Bind(int index, int64_t value) {
  Check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

// The length is passed, so a NUL inside the text does not end it. Without a copy, the text must
// stay unchanged until the statement is reset and its bindings cleared.
Statement& Statement::Bind(int index, const std::string& text, bool copy) {
  Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          copy ? SQLITE_TRANSIENT : SQLITE_STATIC));
  return *this;
}

Statement& Statement::Bind(int index, const std::vector<uint8_t>& bytes) {
  Check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(sqlite3_bind_null(statement_, index));
  return *this;
}

bool Statement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // Copied before the reset, since a later call on the connection may replace the message.
  const std::string words = sqlite3_errmsg(db_);
  sqlite3_reset(statement_);  // the next use starts clean
  throw StoreError("SQLite: " + words);
}

// Null reads as an empty string, and the text ends at its first NUL; Bytes reads past one.
std::string Statement::Text(int column) {
  const auto* text = sqlite3_column_text(statement_, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string Statement::Bytes(int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  // Asked for after the pointer, so that it is the size of the value as the call above returned
  // it.
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<size_t>(size));
}

std::vector<uint8_t> Statement::Blob(int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  // SQLite gives a null pointer for an empty blob as well as for null; IsNull tells them apart.
  if (bytes == nullptr || size <= 0) return {};
  return std::vector<uint8_t>(bytes, bytes + size);
}

void Statement::Check(int result) {
  if (result != SQLITE_OK) throw StoreError("SQLite: " + std::string(sqlite3_errmsg(db_)));
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
  std::error_code ignored;
  // A folder that cannot be made is not reported here: the open below then fails and says so.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // NOMUTEX leaves out SQLite's own locking of the connection, so its users must see that one
  // thread at a time uses it.
  if (sqlite3_open_v2(file.string().c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string words = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite may hand out a handle even when the open fails, and it has to be closed; closing null
    // does nothing.
    sqlite3_close(db_);
    throw StoreError("cannot open the database " + file.string() + ": " + words);
  }
  try {
    // Another process (tolvactl records beside tolvad) waits its turn.
    sqlite3_busy_timeout(db_, 10000);
    // The timeout is set before this, as the change to write-ahead mode may itself have to wait
    // for a lock.
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = FULL");  // a commit is on the disk when it returns
    Execute("PRAGMA foreign_keys = ON");
  } catch (...) {
    sqlite3_close(db_);  // no destructor runs for a constructor that throws
    throw;
  }
}

void SqliteConnection::Execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied before the message is freed.
    const std::string words = error != nullptr ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StoreError("SQLite: " + words);
  }
}

}  // namespace tolva_collect
