/*
 * Supplies store tests with an empty database: a SQLite file in a temporary folder named after the
 * running test, or the one PostgreSQL database the environment names. Open comes first, since it
 * wipes what was there before handing back a Store. Scalar then runs SQL over a connection of its
 * own beside that Store, so it sees only what was committed. Where PostgreSQL cannot be used, Open
 * returns null and leaves the reason in why_not_.
 */
#include "collect/stores.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>

namespace tolva_collect {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Runs the statements on the test cluster; false when it cannot.
bool Postgres(const std::string& url, const char* sql, int64_t* value = nullptr) {
  PGconn* conn = PQconnectdb(url.c_str());
  bool done = PQstatus(conn) == CONNECTION_OK;
  if (done) {
    PGresult* result = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // A statement that returns no rows leaves *value alone, so Scalar gives -1 for an UPDATE.
    if (done && value != nullptr && PQntuples(result) > 0) {
      *value = std::stoll(PQgetvalue(result, 0, 0));
    }
    // Failing SQL fails the test here, while a refused connection only returns false, which lets
    // Open report why instead.
    if (!done) ADD_FAILURE() << PQerrorMessage(conn);
    PQclear(result);
  }
  PQfinish(conn);
  return done;
}

}  // namespace

std::string StoreName(StoreKind kind) { return kind == StoreKind::Sqlite ? "sqlite" : "postgres"; }

std::string StoreParamName(const ::testing::TestParamInfo<StoreKind>& param) {
  return StoreName(param.param);
}

TestStores::TestStores() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "-" + test->name();
  // Parameterized tests have slashes in their names, which would nest folders: "Stores/OutboxTest"
  // becomes "Stores-OutboxTest".
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  folder_ = std::filesystem::temp_directory_path() / ("tolva-store-" + name);
  std::filesystem::remove_all(folder_);
}

TestStores::~TestStores() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<Store> TestStores::Open(StoreKind kind) {
  if (kind == StoreKind::Sqlite) {
    std::filesystem::remove_all(folder_);
    return OpenStore("sqlite:" + SqlitePath());
  }
  // PostgreSQL cases share this one database, so two of them running at once would wipe each
  // other's data.
  const std::string url = Environment("TOLVA_TEST_POSTGRES");
  if (url.empty()) {
    why_not_ = "no PostgreSQL cluster (tests/collect/with_postgres.sh runs these)";
    return nullptr;
  }
  // A fresh database for each case: the schema emptied first.
  if (!Postgres(url, "DROP SCHEMA public CASCADE; CREATE SCHEMA public")) {
    why_not_ = "the test cluster did not answer";
    return nullptr;
  }
  return OpenStore(url);
}

std::string TestStores::Url(StoreKind kind) const {
  return kind == StoreKind::Sqlite ? "sqlite:" + SqlitePath() : Environment("TOLVA_TEST_POSTGRES");
}

bool TestStores::Control(const std::string& what) {
  const std::string ctl = Environment("TOLVA_TEST_POSTGRES_CTL");
  return !ctl.empty() && std::system((ctl + " " + what).c_str()) == 0;
}

int64_t TestStores::Scalar(StoreKind kind, const std::string& sql) {
  int64_t value = -1;
  if (kind == StoreKind::Postgres) {
    Postgres(Environment("TOLVA_TEST_POSTGRES"), sql.c_str(), &value);
    return value;
  }
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(SqlitePath().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
  // The step also carries out statements that yield no row, such as CREATE TRIGGER; the value then
  // stays -1.
  if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

}  // namespace tolva_collect
