// tolvactl product: the terminal's product code and protocol version.
#include <cstdio>
#include <iostream>

#include "admin_call.h"
#include "command.h"

// Reads the product code, which must succeed, and the version over one read-only connection, then
// prints both in a single report. The version is shown as uppercase hexadecimal with a prefix, so
// 419 would appear as 0x1A3.
TOLVACTL_COMMAND(product) {
  app.add_subcommand("product", "print the terminal's product code")->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    BSTR text = nullptr;
    tolvactl::Require(_GetProductCode(connection->Machine(), &text) != 0, connection->Machine(),
                      "reading the product code");
    tolvactl::Report report;
    report.Add("product_code", tolvactl::TakeText(text));
    char version[16];
    std::snprintf(version, sizeof version, "0x%X",
                  static_cast<unsigned>(_GetInternalFwVer(connection->Machine())));
    report.Add("version", version);
    report.Print(std::cout, globals.json);
  });
}
