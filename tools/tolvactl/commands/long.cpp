// tolvactl long get KIND | set KIND FILE: the seven long settings as JSON.
#include <iostream>
#include <vector>

#include "admin_call.h"
#include "command.h"
#include "long_setting.h"
#include "whole_number.h"

TOLVACTL_COMMAND(long) {
  auto* command = app.add_subcommand("long", "read or write a long setting (kinds 1..7) as JSON");
  command->require_subcommand(1);
  static int32_t kind = 0;
  static std::string file;

  auto* get = command->add_subcommand("get", "print long setting KIND as JSON");
  tolvactl::WholeNumber(get->add_option("kind", kind, "1..7")->required(), 1, 7);
  get->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    std::cout << tolvactl::DecodeLongSetting(kind,
                                             tolvactl::ReadLongSetting(connection->Machine(), kind))
                     .dump(2)
              << '\n';
  });

  auto* set = command->add_subcommand(
      "set", "write long setting KIND from a JSON file as 'long get' prints it ('-': stdin)");
  tolvactl::WholeNumber(set->add_option("kind", kind, "1..7")->required(), 1, 7);
  set->add_option("file", file, "JSON file")->required();
  set->callback([&globals] {
    const nlohmann::json in = tolvactl::ReadJsonFile(file);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    size_t period_fields = 4;
    if (kind == 3) period_fields = tolvactl::PeriodFields(tolvactl::ReadLongSetting(machine, 3));
    std::vector<int32_t> host;
    try {
      host = tolvactl::EncodeLongSetting(kind, in, period_fields);
    } catch (const tolvactl::Failure& error) {
      throw tolvactl::Failure(file + ": " + error.what());
    }
    tolvactl::Require(_SetDeviceLongInfo(machine, kind, host.data()) != 0, machine,
                      "writing long setting " + std::to_string(kind));
    std::cout << tolvactl::DecodeLongSetting(kind, tolvactl::ReadLongSetting(machine, kind)).dump(2)
              << '\n';
  });
}
