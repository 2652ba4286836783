// tolvactl disable: keeps the terminal's users off it, e.g. during a
// download.
#include <iostream>

#include "admin_call.h"
#include "command.h"

TOLVACTL_COMMAND(disable) {
  app.add_subcommand("disable", "disable the terminal for its users")->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_EnableDevice(connection->Machine(), 0) != 0, connection->Machine(),
                      "disabling the terminal");
    tolvactl::Report report;
    report.Add("enabled", false);
    report.Print(std::cout, globals.json);
  });
}
