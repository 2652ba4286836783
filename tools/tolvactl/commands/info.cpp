// tolvactl info: connect, identify, say what answered and over which link.
#include <iostream>

#include "command.h"
#include "identification.h"

// Opens a read-only connection, lets it describe itself into a report, then adds the
// identification read through the same machine handle; globals.json decides the form in which it
// is printed.
TOLVACTL_COMMAND(info) {
  auto* command = app.add_subcommand(
      "info", "connect to the terminal, identify it, print what it is and the link, disconnect");
  command->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    tolvactl::Report report;
    connection->Describe(report);
    tolvactl::AddIdentification(report, connection->Machine());
    report.Print(std::cout, globals.json);
  });
}
