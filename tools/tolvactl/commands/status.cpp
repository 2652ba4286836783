// tolvactl status [KIND]: the terminal's status values (kinds 1..13).
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "whole_number.h"

TOLVACTL_COMMAND(status) {
  auto* command = app.add_subcommand("status", "print the terminal's status values (kinds 1..13)");
  static int32_t kind = 0;
  tolvactl::WholeNumber(command->add_option("kind", kind, "only this kind"), 1, 13);
  command->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    tolvactl::Report report;
    for (int32_t k = kind != 0 ? kind : 1; k <= (kind != 0 ? kind : 13); ++k) {
      int32_t value = 0;
      tolvactl::Require(_GetDeviceStatus(connection->Machine(), k, &value) != 0,
                        connection->Machine(), "reading status " + std::to_string(k));
      report.Add("status." + std::to_string(k), value);
    }
    report.Print(std::cout, globals.json);
  });
}
