// Collection end to end: simulated terminals over loopback, their logs
// growing, cleared and refilled between passes, and the store compared with
// what each terminal holds, record by record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "collect/collect_pass.h"
#include "collect/log_read.h"
#include "collect/stores.h"
#include "collect/terminal_link.h"
#include "support/simulator.h"

namespace tolva_collect {
namespace {

using testing_support::Family;
using testing_support::json;
using testing_support::StartTerminal;

json Punch(int enroll, int minute) {
  char time[32];
  std::snprintf(time, sizeof time, "2024-03-01 %02d:%02d:00", 8 + minute / 60, minute % 60);
  return {{"time", time}, {"enroll", enroll}, {"verify", 1}};
}

json Punches(int first, int count) {
  json records = json::array();
  for (int i = 0; i < count; ++i) records.push_back(Punch(first + i, first + i));
  return records;
}

// Each case against each store: an SQLite file, and the PostgreSQL cluster
// tests/collect/with_postgres.sh starts.
class CollectTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    store_ = test_stores_.Open(GetParam());
    if (!store_) GTEST_SKIP() << test_stores_.WhyNot();
  }
  void TearDown() override { store_.reset(); }

  TestStores test_stores_;

  static Terminals Fleet(const std::vector<const testing_support::Terminal*>& terminals) {
    Terminals fleet;
    int number = 0;
    for (const auto* terminal : terminals) {
      tolva_terminals::NamedTerminal named;
      named.tcp = terminal->Host() + ":" + std::to_string(terminal->Port());
      named.machine = ++number;
      fleet.emplace_back("t" + std::to_string(number), named);
    }
    return fleet;
  }

  std::vector<TerminalOutcome> Pass(const Terminals& fleet,
                                    std::vector<LogKind> logs = {LogKind::General}) {
    return CollectPass(*store_, fleet, logs, 4, stop_);
  }

  // The enroll numbers stored for the terminal in its current epoch, by position.
  std::vector<int64_t> StoredEnrolls(const std::string& terminal) {
    const int64_t epoch = store_->Cursor(terminal, LogKind::General).epoch;
    std::vector<int64_t> enrolls;
    for (const StoredRecord& row : store_->Records({LogKind::General, terminal, {}, "", ""})) {
      if (row.epoch == epoch) enrolls.push_back(row.record.values.at(1));
    }
    return enrolls;
  }

  static std::vector<int64_t> Enrolls(int first, int count) {
    std::vector<int64_t> enrolls;
    for (int i = 0; i < count; ++i) enrolls.push_back(first + i);
    return enrolls;
  }

  std::unique_ptr<Store> store_;
  std::atomic<bool> stop_{false};
};

TEST_P(CollectTest, EachRecordOnceAsTheLogGrows) {
  auto terminal = StartTerminal(Family(3, 0x312), {{"general_log", {{"records", Punches(1, 5)}}}});
  const Terminals fleet = Fleet({terminal.get()});
  auto outcomes = Pass(fleet);
  ASSERT_TRUE(outcomes.at(0).collected) << outcomes.at(0).cause;
  EXPECT_EQ(outcomes.at(0).stored, 5);
  EXPECT_EQ(StoredEnrolls("t1"), Enrolls(1, 5));

  EXPECT_EQ(Pass(fleet).at(0).stored, 0) << "nothing new";

  json state = terminal->State();
  for (const json& punch : Punches(6, 3)) state["general_log"]["records"].push_back(punch);
  terminal->SetState(state);
  outcomes = Pass(fleet);
  EXPECT_EQ(outcomes.at(0).stored, 3);
  EXPECT_EQ(StoredEnrolls("t1"), Enrolls(1, 8));
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).epoch, 1);
  // The terminal's own read mark is left alone.
  EXPECT_EQ(terminal->State()["general_log"].value("read_position", 0), 0);
}

TEST_P(CollectTest, ReadMarksMoveOnlyWhenAskedAndOnceStored) {
  auto terminal = StartTerminal(Family(3, 0x312), {{"general_log", {{"records", Punches(1, 5)}}}});
  const Terminals fleet = Fleet({terminal.get()});
  auto outcomes = CollectPass(*store_, fleet, {LogKind::General}, 4, stop_, true);
  ASSERT_TRUE(outcomes.at(0).collected) << outcomes.at(0).cause;
  EXPECT_EQ(outcomes.at(0).stored, 5);
  EXPECT_EQ(terminal->State()["general_log"].value("read_position", 0), 5);

  json state = terminal->State();
  for (const json& punch : Punches(6, 3)) state["general_log"]["records"].push_back(punch);
  terminal->SetState(state);
  outcomes = CollectPass(*store_, fleet, {LogKind::General}, 4, stop_, true);
  EXPECT_EQ(outcomes.at(0).stored, 3);
  EXPECT_EQ(StoredEnrolls("t1"), Enrolls(1, 8));
  EXPECT_EQ(terminal->State()["general_log"].value("read_position", 0), 8);
}

TEST_P(CollectTest, ReadMarksStayWhenTheRecordsWereNotStored) {
  if (GetParam() != StoreKind::Sqlite) GTEST_SKIP() << "a file to make read-only: SQLite";
  auto terminal = StartTerminal(Family(3, 0x312), {{"general_log", {{"records", Punches(1, 5)}}}});
  const Terminals fleet = Fleet({terminal.get()});
  ASSERT_EQ(Pass(fleet).at(0).stored, 5);
  json state = terminal->State();
  for (const json& punch : Punches(6, 3)) state["general_log"]["records"].push_back(punch);
  terminal->SetState(state);
  // The database takes no more: the commit fails, and the marks stay.
  test_stores_.Scalar(StoreKind::Sqlite,
                      "CREATE TRIGGER refuse BEFORE INSERT ON general_records BEGIN SELECT "
                      "RAISE(ABORT, 'no more records'); END");
  const auto outcomes = CollectPass(*store_, fleet, {LogKind::General}, 4, stop_, true);
  EXPECT_FALSE(outcomes.at(0).collected);
  EXPECT_NE(outcomes.at(0).cause.find("no more records"), std::string::npos)
      << outcomes.at(0).cause;
  EXPECT_EQ(terminal->State()["general_log"].value("read_position", 0), 0);
}

TEST_P(CollectTest, AnotherMachineNumberIsNoClearedLog) {
  // Terminals that put the host's machine number into the records they
  // hand out: connected under another number, the record at the cursor
  // reads otherwise in that field alone, and is still the same record.
  for (const int32_t family : {3, 5, 8}) {
    SCOPED_TRACE("family " + std::to_string(family));
    const uint32_t version = family == 3 ? 0x312 : family == 8 ? 1 : 0;
    auto terminal =
        StartTerminal(Family(family, version), {{"general_log", {{"records", Punches(1, 4)}}}});
    Terminals fleet = Fleet({terminal.get()});
    const std::string name = "m" + std::to_string(family);
    fleet[0].first = name;
    ASSERT_EQ(Pass(fleet).at(0).stored, 4);
    json state = terminal->State();
    for (const json& punch : Punches(5, 2)) state["general_log"]["records"].push_back(punch);
    terminal->SetState(state);
    fleet[0].second.machine = 7;
    const auto outcomes = Pass(fleet);
    ASSERT_TRUE(outcomes.at(0).collected) << outcomes.at(0).cause;
    EXPECT_EQ(outcomes.at(0).stored, 2);
    EXPECT_EQ(store_->Cursor(name, LogKind::General).epoch, 1);
  }
}

TEST_P(CollectTest, AClearedLogStartsANewEpoch) {
  auto terminal = StartTerminal(Family(3, 0x312), {{"general_log", {{"records", Punches(1, 6)}}}});
  const Terminals fleet = Fleet({terminal.get()});
  ASSERT_EQ(Pass(fleet).at(0).stored, 6);

  // Cleared, and fewer records since than the cursor.
  json state = terminal->State();
  state["general_log"]["records"] = Punches(100, 2);
  terminal->SetState(state);
  EXPECT_EQ(Pass(fleet).at(0).stored, 2);
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).epoch, 2);
  EXPECT_EQ(StoredEnrolls("t1"), Enrolls(100, 2));

  // Cleared again and refilled past the cursor: other records at its place.
  state["general_log"]["records"] = Punches(200, 4);
  terminal->SetState(state);
  EXPECT_EQ(Pass(fleet).at(0).stored, 4);
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).epoch, 3);
  EXPECT_EQ(StoredEnrolls("t1"), Enrolls(200, 4));

  // Cleared and empty: a new epoch with nothing in it, then its records.
  state["general_log"]["records"] = json::array();
  terminal->SetState(state);
  EXPECT_EQ(Pass(fleet).at(0).stored, 0);
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).epoch, 4);
  EXPECT_EQ(Pass(fleet).at(0).stored, 0);
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).epoch, 4) << "an empty log stays in its epoch";
  state["general_log"]["records"] = Punches(300, 1);
  terminal->SetState(state);
  EXPECT_EQ(Pass(fleet).at(0).stored, 1);
  EXPECT_EQ(StoredEnrolls("t1"), Enrolls(300, 1));
  // Every record ever stored is still there: 6 + 2 + 4 + 1.
  EXPECT_EQ(store_->Records({}).size(), 13u);
}

TEST_P(CollectTest, ALogLargerThanABatchArrivesWhole) {
  auto terminal = StartTerminal(
      Family(3, 0x312), {{"general_log", {{"generate", {{"count", 120001}, {"seed", 5}}}}}});
  const Terminals fleet = Fleet({terminal.get()});
  const auto outcomes = Pass(fleet);
  ASSERT_TRUE(outcomes.at(0).collected) << outcomes.at(0).cause;
  EXPECT_EQ(outcomes.at(0).stored, 120001);
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).position, 120001);
  // The stored log is the terminal's, record by record.
  const auto link = TerminalLink::Open(fleet[0].second, 9);
  const auto read = ReadLogRange(link->Machine(), LogKind::General, 1, 0);
  ASSERT_TRUE(read.has_value());
  const auto stored = store_->Records({LogKind::General, "t1", {}, "", ""});
  ASSERT_EQ(stored.size(), read->size());
  for (const StoredRecord& row : stored) {
    ASSERT_EQ(row.record, read->at(static_cast<size_t>(row.position - 1))) << row.position;
  }
}

TEST_P(CollectTest, BothLogsAndADeadTerminalBesideALiveOne) {
  auto live =
      StartTerminal(Family(3, 0x312), {{"general_log", {{"records", Punches(1, 3)}}},
                                       {"super_log",
                                        {{"records", json::array({{{"time", "2024-03-01 07:00:00"},
                                                                   {"manager", 1},
                                                                   {"target", 12},
                                                                   {"manipulation", 3}}})}}}});
  Terminals fleet = Fleet({live.get()});
  tolva_terminals::NamedTerminal dead;
  dead.tcp = "127.0.0.1:1";  // nothing listens
  dead.machine = 2;
  fleet.emplace_back("dead", dead);
  const auto outcomes = Pass(fleet, {LogKind::General, LogKind::Super});
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].collected) << outcomes[0].cause;
  EXPECT_EQ(outcomes[0].stored, 4);
  EXPECT_FALSE(outcomes[1].collected);
  EXPECT_NE(outcomes[1].cause.find("did not open"), std::string::npos) << outcomes[1].cause;
  const auto super = store_->Records({LogKind::Super, "t1", {}, "", ""});
  ASSERT_EQ(super.size(), 1u);
  EXPECT_EQ(super[0].record.values.at(3), 12) << "the target";
  // Every log of every terminal has its run, the failed ones with the cause.
  const auto runs = store_->Runs(10);
  ASSERT_EQ(runs.size(), 4u);
  size_t failed = 0;
  for (const CollectionRun& run : runs) {
    if (run.outcome == "failed") {
      ++failed;
      EXPECT_EQ(run.terminal, "dead");
      EXPECT_FALSE(run.cause.empty());
    }
  }
  EXPECT_EQ(failed, 2u);
}

// The database stopped in the middle of a pass and started again: that pass
// fails with the database's words, the next one stores what was left, and
// every record is stored once.
TEST_P(CollectTest, TheDatabaseGoneMidPass) {
  if (GetParam() != StoreKind::Postgres) GTEST_SKIP() << "a server to stop: PostgreSQL only";
  auto terminal =
      StartTerminal(Family(3, 0x312).With({"--reply-delay", "30"}),
                    {{"general_log", {{"generate", {{"count", 250000}, {"seed", 9}}}}}});
  const Terminals fleet = Fleet({terminal.get()});
  std::vector<TerminalOutcome> outcomes;
  std::thread pass([&] { outcomes = Pass(fleet); });
  // Once a batch or two are in, the server goes.
  for (int i = 0; i < 300 && store_->Cursor("t1", LogKind::General).position == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool stopped = test_stores_.Control("stop");
  pass.join();  // before any ASSERT can leave the test with the thread running
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(test_stores_.Control("start"));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].collected) << "the pass went on without its database";
  const auto again = Pass(fleet);
  ASSERT_TRUE(again.at(0).collected) << again.at(0).cause;
  EXPECT_GT(again.at(0).stored, 0);
  EXPECT_LT(again.at(0).stored, 250000);
  EXPECT_EQ(store_->Cursor("t1", LogKind::General).position, 250000);
  EXPECT_EQ(store_->Records({LogKind::General, "t1", {}, "", ""}).size(), 250000u);
}

INSTANTIATE_TEST_SUITE_P(Stores, CollectTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreParamName);

}  // namespace
}  // namespace tolva_collect
