// Each store by itself: the schema and its version, cursors and epochs,
// commits that store each position once, and the queries.
#include "store/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "collect/stores.h"
#include "store/schema.h"

namespace tolva_collect {
namespace {

// Each case against each store (tests/collect/collect/stores.h).
class StoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (!Open()) GTEST_SKIP() << stores_.WhyNot();
  }
  std::unique_ptr<Store> Open() {
    store_ = stores_.Open(GetParam());
    return std::move(store_);
  }
  int64_t Scalar(const std::string& sql) { return stores_.Scalar(GetParam(), sql); }
  std::string SqlitePath() const { return stores_.SqlitePath(); }
  // The version the program brings a database to.
  int64_t Newest() const {
    return static_cast<int64_t>(GetParam() == StoreKind::Sqlite ? SqliteMigrations().size()
                                                                : PostgresMigrations().size());
  }
  // The schema's version as the database keeps it.
  int64_t Version() {
    return GetParam() == StoreKind::Sqlite ? Scalar("PRAGMA user_version")
                                           : Scalar("SELECT max(version) FROM schema_migrations");
  }

  static LogRecord General(int64_t enroll, const std::string& time) {
    return {{1, enroll, 0, 1}, time};
  }

  TestStores stores_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, TheSchemaIsMadeOnceAndItsVersionKept) {
  EXPECT_EQ(Version(), Newest());
  for (const char* table :
       {"terminals", "general_records", "super_records", "events", "collection_runs"}) {
    const std::string exists =
        GetParam() == StoreKind::Sqlite
            ? std::string("SELECT count(*) FROM sqlite_master WHERE name = '") + table + "'"
            : std::string("SELECT count(*) FROM pg_tables WHERE tablename = '") + table + "'";
    EXPECT_EQ(Scalar(exists), 1) << table;
  }
  auto store = Open();
  store->Commit("a", LogKind::General, 1, 1, {General(7, "2024-01-02 03:04:05")});
  store.reset();
  // Opening again migrates nothing and keeps the records.
  std::unique_ptr<Store> again = GetParam() == StoreKind::Sqlite
                                     ? OpenStore("sqlite:" + SqlitePath())
                                     : OpenStore(std::getenv("TOLVA_TEST_POSTGRES"));
  EXPECT_EQ(Version(), Newest());
  EXPECT_EQ(Scalar("SELECT count(*) FROM general_records"), 1);
  again.reset();
  // A database of a newer schema than the program's is refused.
  Scalar(GetParam() == StoreKind::Sqlite ? "PRAGMA user_version = 9"
                                         : "INSERT INTO schema_migrations VALUES (9)");
  try {
    GetParam() == StoreKind::Sqlite ? OpenStore("sqlite:" + SqlitePath())
                                    : OpenStore(std::getenv("TOLVA_TEST_POSTGRES"));
    ADD_FAILURE() << "a newer schema was taken";
  } catch (const StoreError& error) {
    EXPECT_NE(
        std::string(error.what()).find("newer than this program's " + std::to_string(Newest())),
        std::string::npos)
        << error.what();
  }
}

TEST_P(StoreTest, CursorsCommitsAndEpochs) {
  auto store = Open();
  EXPECT_EQ(store->Cursor("a", LogKind::General).epoch, 1);
  EXPECT_EQ(store->Cursor("a", LogKind::General).position, 0);
  store->Commit("a", LogKind::General, 1, 1,
                {General(1, "2024-01-01 08:00:00"), General(2, "2024-01-01 08:01:00")});
  EXPECT_EQ(store->Cursor("a", LogKind::General).position, 2);
  EXPECT_EQ(store->Cursor("a", LogKind::Super).position, 0) << "each log its own cursor";
  EXPECT_EQ(store->Cursor("b", LogKind::General).position, 0) << "each terminal its own";

  // A batch committed again (a pass that died after its commit) stores
  // nothing twice, and a position keeps its first record.
  store->Commit("a", LogKind::General, 1, 2,
                {General(99, "2024-01-01 09:00:00"), General(3, "2024-01-01 08:02:00")});
  EXPECT_EQ(Scalar("SELECT count(*) FROM general_records"), 3);
  EXPECT_EQ(store->RecordAt("a", LogKind::General, 1, 2)->values.at(1), 2);
  EXPECT_EQ(store->Cursor("a", LogKind::General).position, 3);

  // A new epoch starts its positions again; the old records stay.
  store->Commit("a", LogKind::General, 2, 1, {General(4, "2024-01-02 08:00:00")});
  const LogCursor cursor = store->Cursor("a", LogKind::General);
  EXPECT_EQ(cursor.epoch, 2);
  EXPECT_EQ(cursor.position, 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM general_records WHERE terminal = 'a'"), 4);
  EXPECT_FALSE(store->RecordAt("a", LogKind::General, 2, 2).has_value());

  // An epoch moved with nothing in it yet (a log cleared and still empty).
  store->Commit("b", LogKind::Super, 3, 1, {});
  EXPECT_EQ(store->Cursor("b", LogKind::Super).epoch, 3);
  EXPECT_EQ(store->Cursor("b", LogKind::Super).position, 0);

  EXPECT_THROW(store->Commit("a", LogKind::Super, 1, 1, {General(1, "2024-01-01 08:00:00")}),
               StoreError)
      << "four values are no super record";
  EXPECT_EQ(store->Cursor("a", LogKind::Super).position, 0) << "nothing of it stored";
}

TEST_P(StoreTest, RecordsByTerminalUserAndTime) {
  auto store = Open();
  store->Commit("a", LogKind::General, 1, 1,
                {General(1, "2024-01-01 08:00:00"), General(2, "2024-01-02 08:00:00")});
  store->Commit("b", LogKind::General, 1, 1, {General(1, "2024-01-03 08:00:00")});
  store->RecordRun(
      {"a", "general", "2024-01-01 00:00:00.000", "2024-01-01 00:00:01.000", 2, "ok", "", ""});
  const struct {
    const char* what;
    RecordQuery query;
    size_t count;
  } cases[] = {
      {"all", {}, 3},
      {"terminal", {LogKind::General, "b", std::nullopt, "", ""}, 1},
      {"user", {LogKind::General, "", 1, "", ""}, 2},
      {"since", {LogKind::General, "", std::nullopt, "2024-01-02 00:00:00", ""}, 2},
      {"until, inclusive", {LogKind::General, "", std::nullopt, "", "2024-01-02 08:00:00"}, 2},
      {"a quote in a name is a name", {LogKind::General, "a' OR '1'='1", std::nullopt, "", ""}, 0},
      {"super", {LogKind::Super, "", std::nullopt, "", ""}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store->Records(c.query).size(), c.count) << c.what;
  }
  const auto all = store->Records({});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].terminal, "a");
  EXPECT_EQ(all[2].terminal, "b") << "in time order";
  EXPECT_EQ(all[2].record, General(1, "2024-01-03 08:00:00"));
  // Pushed events: stored whole, a text that is not UTF-8 included.
  store->StoreEvents({{"2024-01-01 08:00:00.000", "2024-01-01 08:00:00 enroll 7"},
                      {"2024-01-01 08:00:01.000", std::string("\xE9t\xE9", 3)}});
  EXPECT_EQ(Scalar("SELECT count(*) FROM events"), 2);
  EXPECT_EQ(Scalar("SELECT sum(length(payload)) FROM events"), 28 + 3);
  ASSERT_EQ(store->Runs(5).size(), 1u);
  EXPECT_EQ(store->Runs(5)[0].records, 2);
}

// The reads the service's API pages through: records after a key, events
// after an id, counts by terminal, the leases held.
TEST_P(StoreTest, PagesOfRecordsAndEventsCountsAndLeases) {
  auto store = Open();
  // Terminals that share their times: the key orders them all the same.
  for (const char* terminal : {"b", "a", "c"}) {
    store->Commit(terminal, LogKind::General, 1, 1,
                  {General(1, "2024-01-01 08:00:00"), General(2, "2024-01-01 08:00:00"),
                   General(3, "2024-01-02 08:00:00")});
  }
  const auto all = store->Records({});
  ASSERT_EQ(all.size(), 9u);
  const auto key = [](const StoredRecord& row) {
    return RecordKey{row.record.time, row.terminal, row.epoch, row.position};
  };
  const auto same = [](const StoredRecord& x, const StoredRecord& y) {
    return x.terminal == y.terminal && x.epoch == y.epoch && x.position == y.position;
  };
  // Pages of two; a record stored between pages before where the reader is
  // comes in none of its pages, one after it in a later page.
  std::vector<StoredRecord> paged;
  std::optional<RecordKey> after;
  for (int page = 0; page < 10; ++page) {
    const auto rows = store->RecordsAfter({}, after, 2);
    ASSERT_LE(rows.size(), 2u);
    if (rows.empty()) break;
    paged.insert(paged.end(), rows.begin(), rows.end());
    after = key(rows.back());
    if (page == 1) {
      store->Commit("a", LogKind::General, 2, 1,
                    {General(4, "2023-12-31 08:00:00"), General(5, "2024-01-03 08:00:00")});
    }
  }
  ASSERT_EQ(paged.size(), all.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(same(paged[i], all[i])) << i;
  EXPECT_EQ(paged.back().record.values.at(1), 5);
  // The filters hold across pages.
  const RecordQuery user{LogKind::General, "", 2, "", ""};
  const auto first = store->RecordsAfter(user, std::nullopt, 2);
  ASSERT_EQ(first.size(), 2u);
  const auto rest = store->RecordsAfter(user, key(first.back()), 2);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].record.values.at(1), 2);
  EXPECT_TRUE(
      store->RecordsAfter({LogKind::General, "a' --", std::nullopt, "", ""}, std::nullopt, 5)
          .empty());

  const auto counts = store->CountRecords();
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts.at("a").general, 5);
  EXPECT_EQ(counts.at("b").general, 3);
  EXPECT_EQ(counts.at("b").super, 0);

  EXPECT_EQ(store->LastEventId(), 0);
  store->StoreEvents({{"2024-01-01 08:00:00.000", "one"},
                      {"2024-01-01 08:00:01.000", std::string("\xE9\0t", 3)},
                      {"2024-01-01 08:00:02.000", "three"}});
  const int64_t last = store->LastEventId();
  const auto events = store->Events({0, "", "", 100});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].id, last);
  EXPECT_EQ(events[1].payload, std::string("\xE9\0t", 3)) << "bytes kept as they came";
  EXPECT_EQ(events[0].received, "2024-01-01 08:00:00.000");
  const auto later = store->Events({events[0].id, "", "", 1});
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].id, events[1].id);
  EXPECT_EQ(store->Events({0, "2024-01-01 08:00:01", "", 100}).size(), 2u);
  EXPECT_EQ(store->Events({0, "", "2024-01-01 08:00:00.999", 100}).size(), 1u);
  EXPECT_EQ(store->Events({0, "", "2024-01-01 08:00:01", 100}).size(), 2u) << "to the millisecond";

  store->UseLeases("first", std::chrono::seconds(30));
  ASSERT_TRUE(store->TakeLease("a"));
  const auto leases = store->Leases();
  if (GetParam() == StoreKind::Sqlite) {
    EXPECT_TRUE(leases.empty()) << "SQLite grants every lease and keeps none";
  } else {
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].terminal, "a");
    EXPECT_EQ(leases[0].holder, "first");
    store->ReleaseLease("a");
    EXPECT_TRUE(store->Leases().empty());
  }
}

// Two collectors on one database: a lease is one's until it runs out, and a
// collector whose lease went stores nothing more. SQLite, which no two
// collectors share, grants every lease.
TEST_P(StoreTest, LeasesGoToOneCollectorAtATime) {
  auto first = Open();
  first->UseLeases("first", std::chrono::seconds(2));
  std::unique_ptr<Store> second = GetParam() == StoreKind::Sqlite
                                      ? OpenStore("sqlite:" + SqlitePath())
                                      : OpenStore(std::getenv("TOLVA_TEST_POSTGRES"));
  second->UseLeases("second", std::chrono::seconds(2));
  ASSERT_TRUE(first->TakeLease("a"));
  EXPECT_TRUE(first->TakeLease("a")) << "renewed by its holder";
  if (GetParam() == StoreKind::Sqlite) {
    EXPECT_TRUE(second->TakeLease("a"));
    return;
  }
  EXPECT_FALSE(second->TakeLease("a")) << "held by the first";
  EXPECT_TRUE(second->TakeLease("b")) << "each terminal its own lease";
  second->Commit("b", LogKind::General, 1, 1, {General(1, "2024-01-01 08:00:00")});
  EXPECT_THROW(first->Commit("b", LogKind::General, 1, 2, {General(2, "2024-01-01 08:01:00")}),
               StoreError)
      << "not the first's to write";
  // The first's lease runs out: the second takes the terminal, and the
  // first's commits are refused from then on.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_TRUE(second->TakeLease("a"));
  EXPECT_THROW(first->Commit("a", LogKind::General, 1, 1, {General(3, "2024-01-01 09:00:00")}),
               StoreError);
  EXPECT_EQ(Scalar("SELECT count(*) FROM general_records WHERE terminal = 'a'"), 0);
  // A released lease is anyone's at once.
  second->ReleaseLease("a");
  EXPECT_TRUE(first->TakeLease("a"));
  first->RecordRun(
      {"a", "general", "2024-01-01 00:00:00.000", "2024-01-01 00:00:01.000", 0, "ok", "", ""});
  EXPECT_EQ(first->Runs(1).at(0).holder, "first") << "runs carry their collector";
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreParamName);

TEST(OpenStore, RefusesWhatItCannotOpen) {
  for (const char* url : {"", "sqlite:", "mysql://x", "postgresql:///x?host=/nonexistent"}) {
    EXPECT_THROW(OpenStore(url), StoreError) << url;
  }
  EXPECT_THROW(OpenStore("sqlite:/proc/no/such/folder/x.sqlite"), StoreError);
}

}  // namespace
}  // namespace tolva_collect
