// tolvactl poweroff: switches the terminal off, after asking (unless --yes).
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "erasing.h"

TOLVACTL_COMMAND(poweroff) {
  auto* command = app.add_subcommand("poweroff", "switch the terminal off");
  static tolvactl::EraseOptions erase;
  tolvactl::AddEraseOptions(*command, erase);
  command->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const std::string action = "switch off " + connection->Words();
    if (!tolvactl::GoAhead(erase, action, "_PowerOffDevice", globals.json)) return;
    tolvactl::Require(_PowerOffDevice(connection->Machine()) != 0, connection->Machine(),
                      "switching the terminal off");
    tolvactl::Report report;
    report.Add("powered_off", true);
    report.Print(std::cout, globals.json);
  });
}
