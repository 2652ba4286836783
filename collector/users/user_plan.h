// What makes one terminal's users match the users table: compared user by
// user and slot by slot, so that a plan made again after some of it was
// done holds only what is left (a sync that failed half-way is finished by
// the next, and nothing is sent twice).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "users/user_record.h"

namespace tolva_collect {

struct DesiredUsers {
  std::map<int64_t, UserRecord> users;
  // Rows that cannot be sent, and why: such a user is left as it is on
  // every terminal (neither written nor deleted).
  std::map<int64_t, std::string> unusable;
};

// A name a terminal could not hold as the table has it: `stored` is what
// it read back after `wanted` was written. While both stay so, the name
// counts as in step (it is not written again every pass).
struct HeldName {
  std::string wanted;
  std::string stored;
};
using HeldNames = std::map<int64_t, HeldName>;

enum class ActionKind { WriteSlot, DeleteSlot, SetPrivilege, SetName };

struct UserAction {
  int64_t enroll_number = 0;
  ActionKind kind = ActionKind::WriteSlot;
  int32_t slot = 0;                  // WriteSlot, DeleteSlot; SetPrivilege: a slot the user holds
  int32_t privilege = 0;             // WriteSlot, SetPrivilege
  std::string change;                // "add", "update" or "delete": what it does to the user
  std::string name;                  // SetName
  const SlotBytes* bytes = nullptr;  // WriteSlot: the table's, alive while the plan is
};

// "credential 3", "name", "privilege": never a value.
std::string WhatOf(const UserAction& action);

struct UserPlan {
  std::vector<UserAction> actions;
  // Users nothing is sent for, and why (a row the terminal cannot take,
  // a name it holds otherwise, a slot it keeps).
  std::vector<std::pair<int64_t, std::string>> notes;
};

// Users the terminal holds that the table lacks go first (their names
// cleared, every credential deleted), freeing room; then, user by user,
// the credentials that differ are written (each write carries the table's
// privilege), those the table lacks deleted, the privilege set when no
// write carried it, and the name written. enroll_limit: the highest enroll
// number the terminal takes.
UserPlan PlanUsers(const DesiredUsers& desired, const std::map<int64_t, UserRecord>& terminal,
                   const HeldNames& held, int64_t enroll_limit);

}  // namespace tolva_collect
