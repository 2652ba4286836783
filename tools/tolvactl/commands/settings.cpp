// tolvactl settings get [KIND] | set KIND VALUE: the terminal's 24 settings.
#include <iostream>

#include "admin_call.h"
#include "command.h"

TOLVACTL_COMMAND(settings) {
  auto* command = app.add_subcommand("settings", "read or change the terminal's settings");
  command->require_subcommand(1);
  static int32_t get_kind = 0, set_kind = 0;
  static int64_t value = 0;

  auto* get = command->add_subcommand("get", "print every setting (kinds 1..24), or one");
  get->add_option("kind", get_kind, "only this kind")->check(CLI::Range(1, 24));
  get->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target);
    tolvactl::Report report;
    for (int32_t k = get_kind != 0 ? get_kind : 1; k <= (get_kind != 0 ? get_kind : 24); ++k) {
      int32_t setting = 0;
      tolvactl::Require(_GetDeviceInfo(connection->Machine(), k, &setting) != 0,
                        connection->Machine(), "reading setting " + std::to_string(k));
      report.Add("setting." + std::to_string(k), setting);
    }
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "change one setting");
  set->add_option("kind", set_kind, "setting kind 1..24")->required()->check(CLI::Range(1, 24));
  set->add_option("value", value, "the new value (0..4294967295, or negative)")
      ->required()
      ->check(CLI::Range(int64_t{INT32_MIN}, int64_t{UINT32_MAX}));
  set->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target);
    const auto raw = static_cast<int32_t>(static_cast<uint32_t>(value));
    tolvactl::Require(_SetDeviceInfo(connection->Machine(), set_kind, raw) != 0,
                      connection->Machine(), "setting " + std::to_string(set_kind));
    tolvactl::Report report;
    report.Add("setting." + std::to_string(set_kind), raw);
    report.Print(std::cout, globals.json);
  });
}
