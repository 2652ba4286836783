// The comparison behind every users sync, by itself: what a terminal is
// sent for each difference from the table, and in what order.
#include "users/user_plan.h"

#include <gtest/gtest.h>

namespace tolva_collect {
namespace {

UserRecord User(int64_t enroll, int32_t privilege, const std::string& name,
                std::map<int32_t, SlotBytes> slots) {
  return {enroll, name, privilege, std::move(slots), {}};
}

// Flattens a plan into lines that compare as text: the actions in the order they would be sent,
// then the notes, whichever users they concern. An action on slot 10 of user 1 reads "add 1
// credential 10".
std::vector<std::string> Planned(const UserPlan& plan) {
  std::vector<std::string> lines;
  for (const UserAction& action : plan.actions) {
    lines.push_back(action.change + " " + std::to_string(action.enroll_number) + " " +
                    WhatOf(action));
  }
  for (const auto& [enroll, note] : plan.notes) {
    lines.push_back("note " + std::to_string(enroll) + ": " + note);
  }
  return lines;
}

TEST(UserPlanTest, EachDifferenceGetsItsChange) {
  const SlotBytes pin = ValueBytes(1), other_pin = ValueBytes(2), kept = ValueBytes(3);
  const SlotBytes finger(1416, 7);
  // The table is what should be, the terminal what is there now, and held pairs a name as the
  // table had it with the form the terminal kept.
  struct Case {
    const char* what;
    std::vector<UserRecord> table, terminal;
    HeldNames held;
    std::vector<std::string> planned;
  };
  // Where a credential is written anyway, the privilege travels with it: user 1 going from 0 to 3
  // with a new slot 10 gets one update, while user 2, whose slot 10 already matches, gets a
  // privilege update of its own. An empty slot is deleted along with a removed user (slot 12) but
  // left alone on a user who stays (slot 13). A held pair silences the name update only while both
  // sides still match it: "Łukasz" against "?ukasz" gives a note, but changing the table to
  // "Lukas" gives an update.
  const std::vector<Case> cases{
      {"in step", {User(1, 0, "A", {{10, pin}})}, {User(1, 0, "A", {{10, pin}})}, {}, {}},
      {"a new user: credentials, then the name",
       {User(1, 2, "A", {{0, finger}, {10, pin}})},
       {},
       {},
       {"add 1 credential 0", "add 1 credential 10", "add 1 name"}},
      {"the privilege goes with a write, else by itself",
       {User(1, 3, "A", {{10, other_pin}}), User(2, 3, "B", {{10, pin}})},
       {User(1, 0, "A", {{10, pin}}), User(2, 0, "B", {{10, pin}})},
       {},
       {"update 1 credential 10", "update 2 privilege"}},
      {"slot 16 carries no privilege",
       {User(1, 3, "A", {{16, pin}})},
       {User(1, 0, "A", {{16, other_pin}})},
       {},
       {"update 1 credential 16", "update 1 privilege"}},
      {"a user the table lacks goes first, name before credentials; slot 14 stays",
       {User(2, 0, "", {{10, pin}})},
       {User(1, 0, "Old", {{11, pin}, {14, kept}, {12, {}}}), User(2, 0, "", {{10, pin}})},
       {},
       {"delete 1 name", "delete 1 credential 11", "delete 1 credential 12",
        "note 1: stays listed: the terminal keeps slots 14 and 16"}},
      {"a credential the table lacks is deleted, but not 14 or 16, nor 12 and 13",
       {User(1, 0, "A", {{10, pin}})},
       {User(1, 0, "A", {{10, pin}, {11, pin}, {16, kept}, {13, {}}})},
       {},
       {"delete 1 credential 11", "note 1: keeps slot 16, which the terminal cannot delete"}},
      {"a name the terminal holds otherwise is not written again",
       {User(1, 0, "Łukasz", {{10, pin}})},
       {User(1, 0, "?ukasz", {{10, pin}})},
       {{1, {"Łukasz", "?ukasz"}}},
       {"note 1: name: the terminal holds it as '?ukasz'"}},
      {"until the table's name changes",
       {User(1, 0, "Lukas", {{10, pin}})},
       {User(1, 0, "?ukasz", {{10, pin}})},
       {{1, {"Łukasz", "?ukasz"}}},
       {"update 1 name"}},
      {"beyond the family's enroll numbers, and nothing to enroll with",
       {User(70000, 0, "A", {{10, pin}}), User(3, 0, "C", {})},
       {},
       {},
       {"note 3: holds no credential to enroll with",
        "note 70000: enroll number outside this terminal's range 1..65535"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesiredUsers desired;
    // Both sides are keyed by enroll number, so the order of users within a case does not matter:
    // 70000 is listed before 3, yet the note for 3 comes first.
    for (const UserRecord& user : c.table) desired.users[user.enroll_number] = user;
    std::map<int64_t, UserRecord> terminal;
    for (const UserRecord& user : c.terminal) terminal[user.enroll_number] = user;
    // 65535 is the highest enroll number this terminal takes, which is why user 70000 gets a note
    // and no actions.
    EXPECT_EQ(Planned(PlanUsers(desired, terminal, c.held, 65535)), c.planned);
  }
}

// User 1 is on the terminal but only among the unusable rows of the table. Were the row simply
// missing from desired, the user would count as one the table lacks and be deleted; listed as
// unusable, it yields a note and no action.
TEST(UserPlanTest, AnUnusableRowLeavesItsUserAlone) {
  DesiredUsers desired;
  desired.unusable[1] = "slot 3 holds 100 bytes, not 1416";
  desired.users[2] = User(2, 0, "B", {{10, ValueBytes(2)}});
  const std::map<int64_t, UserRecord> terminal{{1, User(1, 0, "A", {{10, ValueBytes(1)}})},
                                               {2, User(2, 0, "B", {{10, ValueBytes(2)}})}};
  // User 2 is the same on both sides and adds nothing, so the note for user 1 must be the whole
  // plan. It carries the reason from unusable word for word.
  EXPECT_EQ(Planned(PlanUsers(desired, terminal, {}, 99999999)),
            std::vector<std::string>{"note 1: left alone: the table's row slot 3 holds 100 "
                                     "bytes, not 1416"});
}

}  // namespace
}  // namespace tolva_collect
