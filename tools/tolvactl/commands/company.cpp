// tolvactl company get|set: the company name a terminal shows.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "name_text.h"

TOLVACTL_COMMAND(company) {
  auto* command = app.add_subcommand("company", "read or write the company name");
  command->require_subcommand(1);
  static std::string text;
  static bool clear = false;

  command->add_subcommand("get", "print the company name")->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    BSTR name = nullptr;
    tolvactl::Require(_GetCompanyName1(connection->Machine(), &name) != 0, connection->Machine(),
                      "reading the company name");
    tolvactl::Report report;
    report.Add("company", tolvactl::TakeText(name));
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "write the company name");
  auto* text_option = set->add_option("text", text, "the company name");
  set->add_flag("--clear", clear, "clear the name (mode 0) instead")->excludes(text_option);
  set->callback([&globals] {
    if (!clear && text.empty()) throw tolvactl::UsageError("give the company name, or --clear");
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::TextBstr name(text);
    tolvactl::Require(_SetCompanyName1(connection->Machine(), clear ? 0 : 1, name.get()) != 0,
                      connection->Machine(), "writing the company name");
    tolvactl::Report report;
    report.Add("company", text);
    report.Print(std::cout, globals.json);
  });
}
