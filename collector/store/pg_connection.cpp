#include "store/pg_connection.h"

namespace tolva_collect {
namespace {

std::string Trimmed(std::string words) {
  while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
  return words;
}

}  // namespace

PgConnection::PgConnection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
  if (conn_ == nullptr) throw StoreError("PostgreSQL: out of memory");
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string words = PQerrorMessage(conn_);
    PQfinish(conn_);
    throw StoreError("cannot open the database: " + Trimmed(words));
  }
  // The server's notices (a temporary table already there) are not ours to print.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

void PgConnection::Reconnect() {
  if (PQstatus(conn_) == CONNECTION_OK) return;
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    throw StoreError("the database is not reachable: " + Words());
  }
}

namespace {

bool Succeeded(const PgResult& result) {
  const ExecStatusType status = PQresultStatus(result.get());
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

template <typename Send>
PgResult PgConnection::Sent(Send send) {
  // A connection that sat idle while the server restarted learns that it
  // broke only from its next statement: outside a transaction, that one is
  // sent once more on a new connection.
  const bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE;
  PgResult result(send());
  if (!Succeeded(result) && idle && PQstatus(conn_) == CONNECTION_BAD) {
    PQreset(conn_);
    if (PQstatus(conn_) == CONNECTION_OK) result = PgResult(send());
  }
  if (!Succeeded(result)) throw StoreError(Words());
  return result;
}

void PgConnection::Execute(const std::string& sql) {
  Sent([&] { return PQexec(conn_, sql.c_str()); });
}

PgResult PgConnection::Query(const std::string& sql, const std::vector<std::string>& values) {
  std::vector<const char*> pointers;
  for (const std::string& value : values) pointers.push_back(value.c_str());
  return Sent([&] {
    return PQexecParams(conn_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                        pointers.data(), nullptr, nullptr, 0);
  });
}

std::string PgConnection::Words() const { return "PostgreSQL: " + Trimmed(PQerrorMessage(conn_)); }

}  // namespace tolva_collect
