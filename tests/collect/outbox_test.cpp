// The outbox in each store: what a commit or StoreEvents stores, and only
// that, goes into it in the same transaction, in each log's order; what
// the broker acknowledged leaves it; on a shared PostgreSQL database each
// collector publishes its own messages and those of collectors not alive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "collect/stores.h"
#include "publish/outbox_message.h"
#include "store/store.h"

namespace tolva_collect {
namespace {

class OutboxTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    store_ = stores_.Open(GetParam());
    if (!store_) GTEST_SKIP() << stores_.WhyNot();
  }
  // Another collector's store on the same database.
  std::unique_ptr<Store> Another() {
    return GetParam() == StoreKind::Sqlite ? OpenStore("sqlite:" + stores_.SqlitePath())
                                           : OpenStore(std::getenv("TOLVA_TEST_POSTGRES"));
  }
  int64_t Scalar(const std::string& sql) { return stores_.Scalar(GetParam(), sql); }
  bool Sqlite() const { return GetParam() == StoreKind::Sqlite; }

  static LogBatch General(const std::string& terminal, int64_t first, int count) {
    LogBatch batch{terminal, LogKind::General, 1, first, {}};
    for (int i = 0; i < count; ++i) {
      batch.records.push_back(
          {{1, 100 + first + i, 0, 1}, "2024-03-01 08:00:0" + std::to_string(i)});
    }
    return batch;
  }
  // Each message as "topic position" (records) or "topic" (events).
  static std::vector<std::string> Listed(const std::vector<OutboxMessage>& messages) {
    std::vector<std::string> listed;
    for (const OutboxMessage& message : messages) {
      const auto json = nlohmann::json::parse(message.payload);
      listed.push_back(message.topic + (json.contains("position")
                                            ? " " + std::to_string(json["position"].get<int>())
                                            : ""));
    }
    return listed;
  }

  TestStores stores_;
  std::unique_ptr<Store> store_;
};

TEST_P(OutboxTest, HoldsWhatCommitsStoredInEachLogsOrder) {
  store_->CommitBatches({General("door", 1, 1)});
  store_->UseOutbox("a");
  EXPECT_TRUE(store_->OutboxHead(10).empty()) << "stored before publishing was on";

  LogBatch super{"gate/2", LogKind::Super, 3, 1, {{{1, 2, 0, 55, 0, 6, 1}, "2024-03-01 09:00:00"}}};
  // Times out of order within a commit: the outbox still follows positions.
  LogBatch door = General("door", 1, 3);
  door.records[0].time = "2024-03-01 10:00:00";
  store_->CommitBatches({door, super});
  const std::vector<std::string> first{"tolva/door/record 2", "tolva/door/record 3",
                                       "tolva/gate%2F2/record 1"};
  EXPECT_EQ(Listed(store_->OutboxHead(10)), first) << "position 1 was stored before";

  // A batch stored again adds only what it newly stores.
  store_->CommitBatches({General("door", 2, 4)});
  std::vector<std::string> more = first;
  more.insert(more.end(), {"tolva/door/record 4", "tolva/door/record 5"});
  EXPECT_EQ(Listed(store_->OutboxHead(10)), more);
  EXPECT_EQ(Listed(store_->OutboxHead(2)),
            std::vector<std::string>(more.begin(), more.begin() + 2));

  // The payloads as docs/tolvad.md gives them.
  const auto head = store_->OutboxHead(10);
  EXPECT_EQ(nlohmann::ordered_json::parse(head[2].payload).dump(),
            R"({"terminal":"gate/2","log":"super","epoch":3,"position":1,"terminal_number":1,)"
            R"("manager":2,"manager_terminal":0,"target":55,"target_terminal":0,)"
            R"("manipulation":6,"backup":1,"time":"2024-03-01 09:00:00"})");
  EXPECT_EQ(nlohmann::ordered_json::parse(head[0].payload).dump(),
            R"({"terminal":"door","log":"general","epoch":1,"position":2,"terminal_number":1,)"
            R"("enroll":102,"enroll_terminal":0,"verify_mode":1,"time":"2024-03-01 08:00:01"})");

  // Events, with bytes that are not UTF-8.
  store_->StoreEvents({{"2024-03-01 11:00:00.250", std::string("door\xff open", 10)}});
  const OutboxMessage event = store_->OutboxHead(10).back();
  EXPECT_EQ(event.topic, "tolva//event");
  EXPECT_EQ(nlohmann::ordered_json::parse(event.payload).dump(),
            R"({"terminal":null,"received":"2024-03-01 11:00:00.250",)"
            "\"payload\":\"door\xEF\xBF\xBD open\",\"payload_base64\":\"ZG9vcv8gb3Blbg==\"}");

  // Acknowledged messages leave, the rest keep their order.
  store_->OutboxSent({head[0].id, head[2].id});
  EXPECT_EQ(Listed(store_->OutboxHead(3)),
            (std::vector<std::string>{"tolva/door/record 3", "tolva/door/record 4",
                                      "tolva/door/record 5"}));
  EXPECT_EQ(Scalar("SELECT count(*) FROM outbox"), 4);
}

// The outbox and the records are one transaction: neither goes in alone.
TEST_P(OutboxTest, ARecordIsStoredOnlyWithItsMessage) {
  store_->UseOutbox("a");
  Scalar(Sqlite() ? "CREATE TRIGGER refuse BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, "
                    "'refused'); END"
                  : "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                    "EXCEPTION 'refused'; END $$; CREATE TRIGGER refuse BEFORE INSERT ON outbox "
                    "FOR EACH ROW EXECUTE FUNCTION refuse()");
  EXPECT_THROW(store_->CommitBatches({General("door", 1, 2)}), StoreError);
  EXPECT_THROW(store_->StoreEvents({{"2024-03-01 11:00:00.000", "x"}}), StoreError);
  EXPECT_EQ(Scalar("SELECT count(*) FROM general_records"), 0);
  EXPECT_EQ(Scalar("SELECT count(*) FROM events"), 0);
  Scalar(Sqlite() ? "DROP TRIGGER refuse" : "DROP TRIGGER refuse ON outbox");
  store_->CommitBatches({General("door", 1, 2)});
  EXPECT_EQ(Scalar("SELECT count(*) FROM general_records"), 2);
  EXPECT_EQ(Listed(store_->OutboxHead(10)),
            (std::vector<std::string>{"tolva/door/record 1", "tolva/door/record 2"}));
}

// On PostgreSQL each collector publishes its own messages, and takes over
// those of a collector that is not alive (it never said so, or its time
// ran out); SQLite's outbox is its one collector's.
TEST_P(OutboxTest, EachCollectorPublishesItsOwnAndWhatTheDeadLeft) {
  store_->UseOutbox("a");
  auto b = Another();
  b->UseOutbox("b");
  auto gone = Another();
  gone->UseOutbox("gone");
  store_->KeepOutbox();
  b->KeepOutbox();
  store_->CommitBatches({General("door", 1, 1)});
  b->CommitBatches({General("gate", 1, 1)});
  gone->CommitBatches({General("hall", 1, 1)});
  if (Sqlite()) {
    EXPECT_EQ(store_->OutboxHead(10).size(), 3u);
    return;
  }
  EXPECT_EQ(Listed(store_->OutboxHead(10)), std::vector<std::string>{"tolva/door/record 1"});
  EXPECT_EQ(Listed(b->OutboxHead(10)), std::vector<std::string>{"tolva/gate/record 1"});
  b->KeepOutbox();
  store_->KeepOutbox();
  EXPECT_EQ(Listed(b->OutboxHead(10)),
            (std::vector<std::string>{"tolva/gate/record 1", "tolva/hall/record 1"}))
      << "the first to keep takes what the dead left";
  EXPECT_EQ(Listed(store_->OutboxHead(10)), std::vector<std::string>{"tolva/door/record 1"});
  // A collector whose time ran out loses its messages to the living.
  Scalar("UPDATE publishers SET expires = now() - interval '1 second' WHERE name = 'a'");
  b->KeepOutbox();
  EXPECT_TRUE(store_->OutboxHead(10).empty());
  EXPECT_EQ(b->OutboxHead(10).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Stores, OutboxTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreParamName);

TEST(TopicLevel, KeepsTheTopicTreeWhole) {
  const struct {
    const char* name;
    const char* level;
  } kCases[] = {
      {"front-door", "front-door"}, {"a/b", "a%2Fb"}, {"+", "%2B"},
      {"#all", "%23all"},           {"50%", "50%25"}, {"tab\there", "tab%09here"},
      {"Tür 3", "Tür 3"},           {"$SYS", "$SYS"},  // never first in a topic: tolva/ comes first
  };
  for (const auto& c : kCases) EXPECT_EQ(TopicLevel(c.name), c.level) << c.name;
}

}  // namespace
}  // namespace tolva_collect
