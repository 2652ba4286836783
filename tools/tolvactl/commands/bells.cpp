// tolvactl bells get | set FILE: the bell schedule, as a table or JSON.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "admin_call.h"
#include "bell_table.h"
#include "command.h"
#include "erasing.h"

namespace {

using tolvactl::BellTable;

// Picks each bell's fields out of the flat table: with 12 records, bell 2 has its active byte at
// 2, hour at 14 and minute at 26. The fourth block exists only in the four-field shape, hence the
// checks before it is read.
void PrintTable(const BellTable& table) {
  std::cout << "parameter: " << table.parameter << '\n';
  std::cout << " #  active  time" << (table.shape.fields == 4 ? "   fourth" : "") << '\n';
  const size_t n = table.shape.records;
  for (size_t j = 0; j < n; ++j) {
    char line[64];
    std::snprintf(line, sizeof line, "%2zu  %-6s  %02u:%02u", j, table.bytes[j] != 0 ? "on" : "off",
                  table.bytes[n + j], table.bytes[2 * n + j]);
    std::cout << line;
    if (table.shape.fields == 4) std::cout << "  " << unsigned{table.bytes[3 * n + j]};
    std::cout << '\n';
  }
}

// The active field is the first block of the table, so counting nonzero bytes among the first
// `records` bytes counts the bells that are on.
size_t ActiveBells(const BellTable& table) {
  return static_cast<size_t>(std::count_if(table.bytes.begin(),
                                           table.bytes.begin() + table.shape.records,
                                           [](uint8_t active) { return active != 0; }));
}

}  // namespace

TOLVACTL_COMMAND(bells) {
  auto* command = app.add_subcommand("bells", "read or write the bell schedule");
  command->require_subcommand(1);
  command->add_subcommand("get", "print the bell table")->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const BellTable table = tolvactl::ReadBellTable(connection->Machine());
    if (globals.json) {
      std::cout << tolvactl::BellTableJson(table).dump(2) << '\n';
    } else {
      PrintTable(table);
    }
  });

  static std::string file;
  static tolvactl::EraseOptions erase;
  auto* set = command->add_subcommand(
      "set", "write the bell table from a JSON file as 'bells get --json' prints it ('-': stdin)");
  set->add_option("file", file, "JSON file")->required();
  tolvactl::AddEraseOptions(*set, erase);
  set->callback([&globals] {
    const nlohmann::json in = tolvactl::ReadJsonFile(file);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    BellTable table = tolvactl::ReadBellTable(connection->Machine());
    const size_t active_before = ActiveBells(table);
    const size_t n = table.shape.records;
    if (const size_t beyond = tolvactl::FillBellTable(table, in); beyond != 0) {
      throw tolvactl::Failure("bells: the file has " + std::to_string(n + beyond) +
                              " bells; this terminal holds " + std::to_string(n));
    }
    // A write that leaves no bell on erases the schedule: asked first.
    if ((ActiveBells(table) == 0 && active_before > 0) || erase.dry_run) {
      const std::string action = "write a bell table with " + std::to_string(ActiveBells(table)) +
                                 " of " + std::to_string(n) + " bells on (now " +
                                 std::to_string(active_before) + ") to " + connection->Words();
      if (!tolvactl::GoAhead(erase, action, "_SetBellTime", globals.json)) return;
    }
    tolvactl::Require(_SetBellTime(connection->Machine(), table.parameter, table.bytes.data()) != 0,
                      connection->Machine(), "writing the bells");
    const BellTable back = tolvactl::ReadBellTable(connection->Machine());
    if (globals.json) {
      std::cout << tolvactl::BellTableJson(back).dump(2) << '\n';
    } else {
      PrintTable(back);
    }
  });
}
