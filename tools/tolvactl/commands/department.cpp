// tolvactl department get|set: the name of one department, by kind and index.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "name_text.h"
#include "whole_number.h"

TOLVACTL_COMMAND(department) {
  auto* command = app.add_subcommand("department", "read or write a department's name");
  command->require_subcommand(1);
  static int32_t kind = 0, index = 0;
  static std::string text;
  const auto add_address = [](CLI::App* sub) {
    tolvactl::WholeNumber(sub->add_option("--kind", kind, "0 or 1")->required(), 0, 1);
    tolvactl::WholeNumber(
        sub->add_option("--index", index, "the department's index (kind 1 counts from 1)")
            ->required(),
        0, INT32_MAX);
  };

  auto* get = command->add_subcommand("get", "print a department's name (empty: none)");
  add_address(get);
  get->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    BSTR name = nullptr;
    tolvactl::Require(_GetDepartName(connection->Machine(), index, kind, &name) != 0,
                      connection->Machine(), "reading the department name");
    tolvactl::Report report;
    report.Add("kind", kind);
    report.Add("index", index);
    report.Add("name", tolvactl::TakeText(name));
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "write a department's name");
  add_address(set);
  set->add_option("text", text, "the name (empty or spaces: no name)")->required();
  set->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::TextBstr name(text);
    tolvactl::Require(_SetDepartName(connection->Machine(), index, kind, name.get()) != 0,
                      connection->Machine(), "writing the department name");
    tolvactl::Report report;
    report.Add("kind", kind);
    report.Add("index", index);
    report.Add("name", text);
    report.Print(std::cout, globals.json);
  });
}
