// tolvactl poweroff: switches the terminal off.
#include <iostream>

#include "admin_call.h"
#include "command.h"

TOLVACTL_COMMAND(poweroff) {
  app.add_subcommand("poweroff", "switch the terminal off")->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target);
    tolvactl::Require(_PowerOffDevice(connection->Machine()) != 0, connection->Machine(),
                      "switching the terminal off");
    tolvactl::Report report;
    report.Add("powered_off", true);
    report.Print(std::cout, globals.json);
  });
}
