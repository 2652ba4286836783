// tolvactl enable: lets the terminal be used again.
#include <iostream>

#include "admin_call.h"
#include "command.h"

// Passes 1 to _EnableDevice, where the disable command passes 0, and reports the terminal as
// enabled once Require has accepted a nonzero result.
TOLVACTL_COMMAND(enable) {
  app.add_subcommand("enable", "enable the terminal for its users")->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_EnableDevice(connection->Machine(), 1) != 0, connection->Machine(),
                      "enabling the terminal");
    tolvactl::Report report;
    report.Add("enabled", true);
    report.Print(std::cout, globals.json);
  });
}
