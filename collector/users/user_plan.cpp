#include "users/user_plan.h"

namespace tolva_collect {
namespace {

UserAction Action(int64_t enroll, ActionKind kind, const std::string& change) {
  UserAction action;
  action.enroll_number = enroll;
  action.kind = kind;
  action.change = change;
  return action;
}

void PlanDeletion(const UserRecord& held, UserPlan& plan) {
  const int64_t enroll = held.enroll_number;
  // The name first: once the last credential goes the user leaves the
  // list, and a name left behind would never be cleared.
  if (!held.name.empty()) {
    UserAction clear = Action(enroll, ActionKind::SetName, "delete");
    plan.actions.push_back(clear);
  }
  bool kept = false;
  for (const auto& [slot, bytes] : held.slots) {
    if (TerminalKeepsSlot(slot)) {
      kept = true;
      continue;
    }
    UserAction remove = Action(enroll, ActionKind::DeleteSlot, "delete");
    remove.slot = slot;
    plan.actions.push_back(remove);
  }
  if (kept) {
    plan.notes.emplace_back(enroll, "stays listed: the terminal keeps slots 14 and 16");
  }
}

void PlanUser(const UserRecord& wanted, const UserRecord* held, const HeldNames& names,
              UserPlan& plan) {
  const int64_t enroll = wanted.enroll_number;
  const std::string change = held == nullptr ? "add" : "update";
  if (held == nullptr && wanted.slots.empty()) {
    plan.notes.emplace_back(enroll, "holds no credential to enroll with");
    return;
  }
  bool privilege_carried = false;
  for (const auto& [slot, bytes] : wanted.slots) {
    if (held != nullptr) {
      const auto there = held->slots.find(slot);
      if (there != held->slots.end() && there->second == bytes) continue;
    }
    UserAction write = Action(enroll, ActionKind::WriteSlot, change);
    write.slot = slot;
    write.privilege = wanted.privilege;
    write.bytes = &bytes;
    plan.actions.push_back(write);
    privilege_carried = privilege_carried || WriteCarriesPrivilege(slot);
  }
  if (held != nullptr) {
    if (held->privilege != wanted.privilege && !privilege_carried && !held->slots.empty()) {
      UserAction privilege = Action(enroll, ActionKind::SetPrivilege, change);
      privilege.slot = held->slots.begin()->first;
      privilege.privilege = wanted.privilege;
      plan.actions.push_back(privilege);
    }
    for (const auto& [slot, bytes] : held->slots) {
      if (wanted.slots.count(slot) != 0 || !IsSyncedSlot(slot)) continue;
      if (TerminalKeepsSlot(slot)) {
        plan.notes.emplace_back(
            enroll, "keeps slot " + std::to_string(slot) + ", which the terminal cannot delete");
        continue;
      }
      UserAction remove = Action(enroll, ActionKind::DeleteSlot, "delete");
      remove.slot = slot;
      plan.actions.push_back(remove);
    }
  }
  const std::string held_name = held != nullptr ? held->name : std::string();
  if (wanted.name == held_name) return;
  if (const auto known = names.find(enroll); known != names.end() &&
                                             known->second.wanted == wanted.name &&
                                             known->second.stored == held_name) {
    plan.notes.emplace_back(enroll, "name: the terminal holds it as '" + held_name + "'");
    return;
  }
  UserAction name = Action(enroll, ActionKind::SetName, change);
  name.name = wanted.name;
  plan.actions.push_back(name);
}

}  // namespace

std::string WhatOf(const UserAction& action) {
  switch (action.kind) {
    case ActionKind::WriteSlot:
    case ActionKind::DeleteSlot:
      return "credential " + std::to_string(action.slot);
    case ActionKind::SetPrivilege:
      return "privilege";
    case ActionKind::SetName:
      return "name";
  }
  return {};
}

UserPlan PlanUsers(const DesiredUsers& desired, const std::map<int64_t, UserRecord>& terminal,
                   const HeldNames& held, int64_t enroll_limit) {
  UserPlan plan;
  for (const auto& [enroll, user] : terminal) {
    if (desired.users.count(enroll) != 0 || desired.unusable.count(enroll) != 0) continue;
    if (enroll < 1 || enroll > enroll_limit) {
      plan.notes.emplace_back(enroll,
                              "the terminal lists an enroll number the library cannot "
                              "address (1.." +
                                  std::to_string(enroll_limit) + ")");
      continue;
    }
    PlanDeletion(user, plan);
  }
  for (const auto& [enroll, reason] : desired.unusable) {
    plan.notes.emplace_back(enroll, "left alone: the table's row " + reason);
  }
  for (const auto& [enroll, user] : desired.users) {
    if (enroll > enroll_limit) {
      plan.notes.emplace_back(
          enroll, "enroll number outside this terminal's range 1.." + std::to_string(enroll_limit));
      continue;
    }
    const auto there = terminal.find(enroll);
    PlanUser(user, there == terminal.end() ? nullptr : &there->second, held, plan);
  }
  return plan;
}

}  // namespace tolva_collect
