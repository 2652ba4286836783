// tolvactl door get | set STATE: the door the terminal controls.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "whole_number.h"

TOLVACTL_COMMAND(door) {
  auto* command = app.add_subcommand("door", "read or set the door state");
  command->require_subcommand(1);
  command->add_subcommand("get", "print the door state")->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    int32_t state = 0;
    tolvactl::Require(_GetDoorStatus(connection->Machine(), &state) != 0, connection->Machine(),
                      "reading the door state");
    tolvactl::Report report;
    report.Add("door", state);
    report.Print(std::cout, globals.json);
  });
  static int32_t state = 0;
  auto* set = command->add_subcommand("set", "set the door state (the terminal defines them)");
  tolvactl::WholeNumber(set->add_option("state", state, "door state 0..65535")->required(), 0,
                        65535);
  set->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_SetDoorStatus(connection->Machine(), state) != 0, connection->Machine(),
                      "setting the door state");
    tolvactl::Report report;
    report.Add("door", state);
    report.Print(std::cout, globals.json);
  });
}
