// One connection to a PostgreSQL database, for the PostgreSQL store: values
// go as parameters, never in a statement's text; errors come out as
// StoreError with the server's own words; a connection that broke (the
// server restarted) is opened again by Reconnect.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace tolva_collect {

// One result, cleared when it goes.
class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result) {}
  PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  ~PgResult() { PQclear(result_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PgResult& operator=(PgResult&& other) noexcept {
    std::swap(result_, other.result_);
    return *this;
  }
  PGresult* get() const { return result_; }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  int64_t Integer(int row, int column) const { return std::stoll(Text(row, column)); }

 private:
  PGresult* result_;
};

class PgConnection {
 public:
  // conninfo: libpq's connection string or URI. Throws StoreError.
  explicit PgConnection(const std::string& conninfo);
  ~PgConnection() { PQfinish(conn_); }
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PGconn* get() const { return conn_; }
  void Reconnect();
  void Execute(const std::string& sql);
  PgResult Query(const std::string& sql, const std::vector<std::string>& values);
  // "PostgreSQL: " and the connection's last error.
  std::string Words() const;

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

 private:
  template <typename Send>
  PgResult Sent(Send send);

  PGconn* conn_;
};

}  // namespace tolva_collect
