// tolvactl user enable|privilege|duress: one user's credentials.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "credential_slots.h"
#include "whole_number.h"

namespace {

bool OnOff(const std::string& word) {
  if (word == "on" || word == "1") return true;
  if (word == "off" || word == "0") return false;
  throw tolvactl::UsageError("expected on or off, not '" + word + "'");
}

}  // namespace

TOLVACTL_COMMAND(user) {
  auto* command = app.add_subcommand("user", "change one user's credentials or privilege");
  command->require_subcommand(1);
  static int64_t enroll_number = 0;
  static int32_t backup_number = 0, privilege = 0;
  static std::string switch_word;

  auto* enable = command->add_subcommand("enable", "switch one credential on or off");
  tolvactl::EnrollNumberOption(
      enable->add_option("enroll", enroll_number, "enroll number")->required());
  tolvactl::WholeNumber(
      enable->add_option("backup", backup_number, "backup number 0..17")->required(), 0, 17);
  enable->add_option("state", switch_word, "on or off")->required();
  enable->callback([&globals] {
    const bool on = OnOff(switch_word);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_EnableUser(connection->Machine(), static_cast<int32_t>(enroll_number), 0,
                                  backup_number, on ? 1 : 0) != 0,
                      connection->Machine(), "switching the credential");
    tolvactl::Report report;
    report.Add("enroll_number", enroll_number);
    report.Add("backup_number", backup_number);
    report.Add("enabled", on);
    report.Print(std::cout, globals.json);
  });

  auto* change = command->add_subcommand("privilege", "set a user's privilege 0..4");
  tolvactl::EnrollNumberOption(
      change->add_option("enroll", enroll_number, "enroll number")->required());
  tolvactl::WholeNumber(change->add_option("privilege", privilege, "0 (user) .. 4")->required(),
                        tolvactl::kPrivilegeRange.low, tolvactl::kPrivilegeRange.high);
  tolvactl::WholeNumber(
      change->add_option("--backup", backup_number, "the credential the command names (default 0)"),
      0, 17);
  change->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_ModifyPrivilege(connection->Machine(), static_cast<int32_t>(enroll_number),
                                       0, backup_number, privilege) != 0,
                      connection->Machine(), "changing the privilege");
    tolvactl::Report report;
    report.Add("enroll_number", enroll_number);
    report.Add("privilege", privilege);
    report.Print(std::cout, globals.json);
  });

  auto* duress = command->add_subcommand("duress", "mark a fingerprint as the duress finger");
  tolvactl::EnrollNumberOption(
      duress->add_option("enroll", enroll_number, "enroll number")->required());
  tolvactl::WholeNumber(
      duress->add_option("backup", backup_number, "fingerprint backup number 0..9")->required(), 0,
      9);
  duress->add_option("state", switch_word, "on or off")->required();
  duress->callback([&globals] {
    const bool on = OnOff(switch_word);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_ModifyDuressFP(connection->Machine(), static_cast<int32_t>(enroll_number),
                                      backup_number, on ? 1 : 0) != 0,
                      connection->Machine(), "marking the fingerprint");
    tolvactl::Report report;
    report.Add("enroll_number", enroll_number);
    report.Add("backup_number", backup_number);
    report.Add("duress", on);
    report.Print(std::cout, globals.json);
  });
}
