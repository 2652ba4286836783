// Users kept in step with the users table, end to end: simulated terminals
// of three families (wide and narrow user lists, UTF-16 names of 24 and 12
// units, bitmap names read back in code page 1252) over loopback, pulled
// from, synced, faulted mid-sync and synced again, and what each holds
// compared with the table.
#include <gtest/gtest.h>
#include <tolva_common/base64.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <set>

#include "collect/stores.h"
#include "support/simulator.h"
#include "users/user_pull.h"
#include "users/user_sync.h"

namespace tolva_collect {
namespace {

using testing_support::Family;
using testing_support::json;
using testing_support::SimFlags;
using testing_support::StartTerminal;
using testing_support::Terminal;

SlotBytes Pattern(size_t size, uint8_t seed) {
  SlotBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

// A user of a simulator's state: slot -> the bytes (templates, the large
// record) or the value.
json SimUser(int64_t enroll, int privilege, const std::string& name,
             const std::map<int32_t, SlotBytes>& slots) {
  json credentials = json::array();
  for (const auto& [slot, bytes] : slots) {
    json credential{{"backup_number", slot}};
    if (IsValueSlot(slot)) {
      credential["value"] = ValueOf(bytes);
    } else {
      credential["data"] = tolva::common::Base64Encode(bytes);
    }
    credentials.push_back(credential);
  }
  return {{"enroll_number", enroll},
          {"privilege", privilege},
          {"name", name},
          {"credentials", credentials}};
}

// The users a terminal lists (those with a credential), as its state holds them.
std::map<int64_t, UserRecord> HeldBy(Terminal& terminal) {
  json users = terminal.State().value("users", json::array());
  if (users.is_object()) users = users.value("list", json::array());
  std::map<int64_t, UserRecord> held;
  for (const json& user : users) {
    UserRecord record;
    record.enroll_number = user.at("enroll_number").get<int64_t>();
    record.privilege = user.value("privilege", 0);
    record.name = user.value("name", "");
    for (const json& credential : user.value("credentials", json::array())) {
      const auto slot = credential.at("backup_number").get<int32_t>();
      record.slots[slot] = IsValueSlot(slot)
                               ? ValueBytes(credential.value("value", 0u))
                               : tolva::common::Base64Decode(credential.value("data", "")).value();
    }
    if (!record.slots.empty()) held[record.enroll_number] = record;
  }
  return held;
}

// What the terminal should hold of the table's users: all but those beyond
// its enroll numbers, names as `names` says where it keeps them otherwise.
void ExpectMatches(Terminal& terminal, const DesiredUsers& table, int64_t enroll_limit = 99999999,
                   const std::map<int64_t, std::string>& names = {}) {
  const auto held = HeldBy(terminal);
  std::set<int64_t> expected;
  for (const auto& [enroll, user] : table.users) {
    if (enroll > enroll_limit) continue;
    expected.insert(enroll);
    const auto there = held.find(enroll);
    ASSERT_NE(there, held.end()) << "user " << enroll;
    EXPECT_EQ(there->second.slots, user.slots) << "user " << enroll;
    EXPECT_EQ(there->second.privilege, user.privilege) << "user " << enroll;
    const auto name = names.find(enroll);
    EXPECT_EQ(there->second.name, name != names.end() ? name->second : user.name)
        << "user " << enroll;
  }
  for (const auto& [enroll, user] : held) {
    EXPECT_EQ(expected.count(enroll), 1u) << "user " << enroll << " should have been deleted";
  }
}

class UsersSyncTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // Bitmap families read names back in the system code page.
    setenv("TOLVA_ANSI_CODEPAGE", "1252", 1);
    store_ = test_stores_.Open(GetParam());
    if (!store_) GTEST_SKIP() << test_stores_.WhyNot();
    users_ = OpenUserStore(test_stores_.Url(GetParam()), "test");
  }

  // The terminals, each under its own machine number.
  void Add(const std::string& name, const Terminal& terminal) {
    tolva_terminals::NamedTerminal named;
    named.tcp = terminal.Host() + ":" + std::to_string(terminal.Port());
    named.machine = static_cast<int32_t>(fleet_.size() + 1);
    fleet_.emplace_back(name, named);
  }
  void Move(const std::string& name, const Terminal& terminal) {
    for (auto& [entry, named] : fleet_) {
      if (entry == name) named.tcp = terminal.Host() + ":" + std::to_string(terminal.Port());
    }
  }

  std::vector<TerminalUsersOutcome> Sync(bool dry_run = false) {
    return SyncUsers(*users_, store_.get(), fleet_, 4, stop_, dry_run);
  }

  static std::vector<std::string> Described(const TerminalUsersOutcome& outcome) {
    std::vector<std::string> lines;
    for (const UserChange& change : outcome.changes) lines.push_back(DescribeChange(change));
    return lines;
  }

  TestStores test_stores_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<UserStore> users_;
  Terminals fleet_;
  std::atomic<bool> stop_{false};
};

// Pulled from a family-8 terminal, edited, and synced to it and to a
// family-3 and a family-5 terminal: every one then holds the table, the
// next sync sends nothing, and every change is in user_changes.
TEST_P(UsersSyncTest, ThreeFamiliesHoldTheTable) {
  const std::map<int32_t, SlotBytes> ana{{0, Pattern(1416, 1)},
                                         {1, Pattern(1416, 2)},
                                         {10, ValueBytes(1234)},
                                         {11, ValueBytes(880011)},
                                         {17, Pattern(27668, 3)}};
  const std::map<int32_t, SlotBytes> cy{{0, Pattern(1416, 4)}, {14, ValueBytes(77)}};
  auto source =
      StartTerminal(Family(8, 1), {{"users", json::array({
                                                 SimUser(1, 4, "Ana Lima", ana),
                                                 SimUser(2, 0, "Bo", {{10, ValueBytes(5)}}),
                                                 SimUser(3, 1, "Cy", cy),
                                             })}});
  // Cy with another privilege, Bo with another password, and a user the
  // table does not have (with a slot 16 value, which a delete leaves).
  auto narrow =
      StartTerminal(Family(3, 0x312), {{"users", json::array({
                                                     SimUser(2, 0, "Bo", {{10, ValueBytes(6)}}),
                                                     SimUser(3, 2, "Cy", cy),
                                                     SimUser(9, 0, "Old", {{11, ValueBytes(9)}}),
                                                 })}});
  auto small = StartTerminal(Family(5));
  Add("source", *source);
  Add("narrow", *narrow);
  Add("small", *small);

  const PullOutcome pulled = PullUsers(*users_, fleet_[0].second, {});
  EXPECT_EQ(pulled.users, 3u);
  EXPECT_EQ(pulled.credentials, 8u);
  DesiredUsers table = users_->Desired();
  ASSERT_EQ(table.users.size(), 3u);
  EXPECT_EQ(table.users.at(1).slots, ana) << "templates and the large record pulled whole";
  table.users.at(2).slots[kPasswordSlot] = ValueBytes(4321);
  UserRecord dee;
  dee.enroll_number = 4;
  dee.name = "Dee";
  dee.privilege = 2;
  dee.slots[kCardSlot] = ValueBytes(44);
  table.users[4] = dee;
  users_->PutUsers({table.users.at(2), dee});
  table = users_->Desired();

  const auto planned = Sync(true);
  ASSERT_EQ(planned.size(), 3u);
  EXPECT_EQ(Described(planned[0]),
            (std::vector<std::string>{"update user 2 credential 10", "add user 4 credential 11",
                                      "add user 4 name"}));
  EXPECT_EQ(Described(planned[1]),
            (std::vector<std::string>{
                "delete user 9 name", "delete user 9 credential 11", "add user 1 credential 0",
                "add user 1 credential 1", "add user 1 credential 10", "add user 1 credential 11",
                "add user 1 credential 17", "add user 1 name", "update user 2 credential 10",
                "update user 3 privilege", "add user 4 credential 11", "add user 4 name"}));
  EXPECT_TRUE(users_->Changes(10).empty()) << "a plan records nothing";
  EXPECT_EQ(HeldBy(*narrow).count(9), 1u) << "a plan sends nothing";

  const auto synced = Sync();
  size_t made = 0;
  for (const auto& outcome : synced) {
    EXPECT_TRUE(outcome.in_step) << outcome.terminal << ": " << outcome.cause;
    EXPECT_EQ(outcome.changes.size(), planned[&outcome - synced.data()].changes.size());
    made += outcome.changes.size();
  }
  ExpectMatches(*source, table);
  ExpectMatches(*narrow, table);
  ExpectMatches(*small, table, 65535);
  EXPECT_EQ(narrow->State()["users"].dump().find("\"Old\""), std::string::npos)
      << "a deleted user's name is cleared";
  const auto recorded = users_->Changes(1000);
  EXPECT_EQ(recorded.size(), made);
  for (const UserChange& change : recorded) EXPECT_EQ(change.outcome, "ok") << change.what;

  for (const auto& outcome : Sync()) {
    EXPECT_TRUE(outcome.in_step) << outcome.terminal;
    EXPECT_TRUE(outcome.changes.empty()) << outcome.terminal << ": nothing is sent twice";
  }
}

// A name a terminal keeps otherwise (cut to its 12 units, a letter its
// code page lacks as a question mark) is reported once, not written again
// every pass; once the table's name changes it is written again.
TEST_P(UsersSyncTest, ANameTheTerminalCannotHoldIsReportedOnce) {
  struct Case {
    const char* terminal;
    SimFlags flags;
    std::string stored;
  };
  const std::vector<Case> cases{{"utf16-12", Family(5), "Łukasz Maxim"},
                                {"ansi-1252", Family(3, 0x312), "?ukasz Maximiliano"},
                                {"utf16-24", Family(8, 1), "Łukasz Maximiliano"}};
  std::vector<std::unique_ptr<Terminal>> terminals;
  for (const Case& c : cases) {
    terminals.push_back(StartTerminal(c.flags));
    Add(c.terminal, *terminals.back());
  }
  UserRecord user;
  user.enroll_number = 5;
  user.name = "Łukasz Maximiliano";
  user.slots[kPasswordSlot] = ValueBytes(55);
  users_->PutUsers({user});

  const auto first = Sync();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].terminal);
    ASSERT_EQ(first[i].changes.size(), 2u);
    const UserChange& name = first[i].changes[1];
    EXPECT_EQ(name.what, "name");
    if (cases[i].stored == user.name) {
      EXPECT_EQ(name.outcome, "ok");
    } else {
      EXPECT_EQ(name.outcome, "not held");
      EXPECT_EQ(name.cause, "stored as '" + cases[i].stored + "'");
    }
    ExpectMatches(*terminals[i], users_->Desired(), 99999999, {{5, cases[i].stored}});
  }
  for (const auto& outcome : Sync()) {
    EXPECT_TRUE(outcome.changes.empty()) << outcome.terminal << ": written again";
  }
  user.name = "Lukas";
  users_->PutUsers({user});
  for (const auto& outcome : Sync()) {
    EXPECT_EQ(Described(outcome), std::vector<std::string>{"update user 5 name: ok"});
  }
  for (const auto& outcome : Sync()) EXPECT_TRUE(outcome.changes.empty()) << outcome.terminal;
}

// A terminal whose link drops mid-sync, or that refuses for want of room,
// is left part-way; the next sync (the terminal back, or with room) sends
// only what is left, and nothing that went through is sent twice.
TEST_P(UsersSyncTest, ASyncStoppedHalfWayIsFinishedByTheNext) {
  struct Case {
    const char* name;
    SimFlags faulty;  // the terminal during the first sync
    json state;       // its state
    bool restart;     // comes back as a new process (else: given room)
  };
  const std::vector<Case> cases{
      {"link-dropped", Family(8, 1).With({"--close-after", "400"}), json::object(), true},
      {"no-room", Family(5), {{"device", {{"user_capacity", 2}}}}, false}};
  std::vector<UserRecord> table;
  for (int64_t enroll = 1; enroll <= 4; ++enroll) {
    UserRecord user;
    user.enroll_number = enroll;
    user.name = "User " + std::to_string(enroll);
    user.slots[0] = Pattern(1416, static_cast<uint8_t>(enroll));
    user.slots[kPasswordSlot] = ValueBytes(static_cast<uint32_t>(enroll * 11));
    table.push_back(user);
  }
  users_->PutUsers(table);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fleet_.clear();
    auto terminal = StartTerminal(c.faulty, c.state);
    Add(c.name, *terminal);
    const auto first = Sync();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].in_step);
    std::map<std::string, int> ok;
    size_t done = 0;
    for (const UserChange& change : first[0].changes) {
      if (change.outcome == "ok") ++done, ++ok[DescribeChange(change)];
    }
    EXPECT_GT(done, 0u) << "part of it went through";
    EXPECT_LT(done, 12u);
    if (c.restart) {
      json state = terminal->State();
      terminal->Stop();
      terminal = StartTerminal(Family(8, 1), state);
      Move(c.name, *terminal);
    } else {
      json state = terminal->State();
      state["device"]["user_capacity"] = 100;
      terminal->SetState(state);
    }
    const auto second = Sync();
    EXPECT_TRUE(second[0].in_step) << second[0].cause;
    for (const UserChange& change : second[0].changes) {
      EXPECT_EQ(change.outcome, "ok") << DescribeChange(change);
      EXPECT_EQ(++ok[DescribeChange(change)], 1) << "sent twice: " << DescribeChange(change);
    }
    ExpectMatches(*terminal, users_->Desired());
    EXPECT_TRUE(Sync()[0].changes.empty());
  }
}

// Rows the terminals cannot take are left alone on every terminal, and an
// empty table changes nothing: it would delete every user.
TEST_P(UsersSyncTest, RowsTheTerminalsCannotTakeAreLeftAlone) {
  auto terminal = StartTerminal(
      Family(8, 1), {{"users", json::array({SimUser(7, 0, "Kept", {{10, ValueBytes(7)}})})}});
  Add("t", *terminal);
  const auto empty = Sync();
  EXPECT_FALSE(empty[0].in_step);
  EXPECT_NE(empty[0].cause.find("the users table is empty"), std::string::npos);
  EXPECT_EQ(HeldBy(*terminal).count(7), 1u);

  UserRecord user;
  user.enroll_number = 7;
  user.slots[kPasswordSlot] = ValueBytes(8);
  users_->PutUsers({user});
  const bool sqlite = GetParam() == StoreKind::Sqlite;
  test_stores_.Scalar(GetParam(), sqlite ? "INSERT INTO user_templates VALUES (7, 3, zeroblob(100))"
                                         : "INSERT INTO user_templates VALUES (7, 3, "
                                           "decode(repeat('00', 100), 'hex'))");
  const auto outcome = Sync();
  EXPECT_TRUE(outcome[0].changes.empty());
  ASSERT_EQ(outcome[0].notes.size(), 1u);
  EXPECT_EQ(outcome[0].notes[0].second,
            "left alone: the table's row slot 3 holds 100 bytes, not 1416");
  EXPECT_EQ(HeldBy(*terminal).at(7).slots.at(kPasswordSlot), ValueBytes(7));
}

INSTANTIATE_TEST_SUITE_P(Stores, UsersSyncTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreParamName);

}  // namespace
}  // namespace tolva_collect
