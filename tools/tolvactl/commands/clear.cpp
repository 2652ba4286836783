// tolvactl clear glog|slog|enroll|all: erase what the terminal stores, after
// asking (unless --yes).
#include <iostream>

#include "admin_call.h"
#include "command.h"

namespace {

struct ClearTarget {
  const char* name;
  const char* what;
  int32_t (*clear)(int32_t machine);
};

constexpr ClearTarget kTargets[] = {
    {"glog", "the general (attendance) log", _EmptyGeneralLogData},
    {"slog", "the super (management) log", _EmptySuperLogData},
    {"enroll", "every enrolled user and credential", _EmptyEnrollData},
    {"all", "all users, credentials and both logs", _ClearKeeperData},
};

}  // namespace

TOLVACTL_COMMAND(clear) {
  auto* command = app.add_subcommand("clear", "erase logs or enrolled data on the terminal");
  command->require_subcommand(1);
  static bool yes = false;
  command->add_flag("--yes,-y", yes, "do not ask for confirmation");
  for (const ClearTarget& target : kTargets) {
    auto* sub = command->add_subcommand(target.name, std::string("erase ") + target.what);
    sub->callback([&globals, &target] {
      if (!yes && !tolvactl::Confirm(std::string("Erase ") + target.what + "?")) {
        throw tolvactl::Failure("not confirmed: nothing erased");
      }
      const auto connection = tolvactl::Connection::Open(globals.target);
      tolvactl::Require(target.clear(connection->Machine()) != 0, connection->Machine(),
                        std::string("erasing ") + target.what);
      tolvactl::Report report;
      report.Add("cleared", target.name);
      report.Print(std::cout, globals.json);
    });
  }
}
