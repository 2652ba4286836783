// tolvactl clear glog|slog|enroll|all: erase what the terminal stores, after
// connecting and asking, naming the terminal (unless --yes).
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "erasing.h"

namespace {

// Turns each row of a constant table into a subcommand that erases one kind of stored data. A
// row's callback opens a connection, builds the question from the row's wording and the
// connection's own words, and calls the row's function once GoAhead has agreed. The options
// GoAhead reads belong to the parent command and are shared by the subcommands.
struct ClearTarget {
  const char* name;
  const char* what;
  const char* call;
  int32_t (*clear)(int32_t machine);
};

constexpr ClearTarget kTargets[] = {
    {"glog", "the general (attendance) log", "_EmptyGeneralLogData", _EmptyGeneralLogData},
    {"slog", "the super (management) log", "_EmptySuperLogData", _EmptySuperLogData},
    {"enroll", "every enrolled user and credential", "_EmptyEnrollData", _EmptyEnrollData},
    {"all", "all users, credentials and both logs", "_ClearKeeperData", _ClearKeeperData},
};

}  // namespace

TOLVACTL_COMMAND(clear) {
  auto* command = app.add_subcommand("clear", "erase logs or enrolled data on the terminal");
  command->require_subcommand(1);
  static tolvactl::EraseOptions erase;
  tolvactl::AddEraseOptions(*command, erase);
  for (const ClearTarget& target : kTargets) {
    auto* sub = command->add_subcommand(target.name, std::string("erase ") + target.what);
    sub->callback([&globals, &target] {
      // Connected first, so that the question names the terminal it erases.
      const auto connection =
          tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
      const std::string action = std::string("erase ") + target.what + " on " + connection->Words();
      if (!tolvactl::GoAhead(erase, action, target.call, globals.json)) {
        return;
      }
      tolvactl::Require(target.clear(connection->Machine()) != 0, connection->Machine(),
                        std::string("erasing ") + target.what);
      tolvactl::Report report;
      report.Add("cleared", target.name);
      report.Print(std::cout, globals.json);
    });
  }
}
