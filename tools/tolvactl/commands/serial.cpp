// tolvactl serial: the terminal's serial number.
#include <iostream>

#include "admin_call.h"
#include "command.h"

TOLVACTL_COMMAND(serial) {
  app.add_subcommand("serial", "print the terminal's serial number")->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    // The return value is tested before TakeText touches the pointer, and the null start leaves
    // nothing undefined in it if the call stores nothing.
    BSTR text = nullptr;
    tolvactl::Require(_GetSerialNumber(connection->Machine(), &text) != 0, connection->Machine(),
                      "reading the serial number");
    tolvactl::Report report;
    report.Add("serial_number", tolvactl::TakeText(text));
    // The backup number is the call's own return value, so it is reported without a success test.
    report.Add("backup_number", _GetBackupNumber(connection->Machine()));
    report.Print(std::cout, globals.json);
  });
}
