// tolvactl bells get | set FILE: the bell schedule, as a table or JSON.
//
// The host table's shape depends on the terminal's family, which no export
// reports, so it is found from the table itself: the library writes exactly
// the family's table size, and two reads over different fill bytes show
// where its writing stops (a byte written is the same both times, so it
// cannot equal both fill bytes).
#include <array>
#include <cstdio>
#include <iostream>
#include <vector>

#include "admin_call.h"
#include "command.h"

namespace {

constexpr size_t kLargestTable = 96;

struct BellShape {
  size_t bytes, records, fields;
};

constexpr BellShape kShapes[] = {{24, 8, 3}, {32, 8, 4}, {36, 12, 3}, {72, 24, 3}};

const char* const kFieldNames[] = {"active", "hour", "minute", "fourth"};

struct BellTable {
  BellShape shape;
  int32_t parameter = 0;
  std::vector<uint8_t> bytes;
};

BellTable ReadTable(int32_t machine) {
  std::array<std::array<uint8_t, kLargestTable>, 2> reads{};
  const uint8_t fills[2] = {0xA5, 0x5A};
  int32_t parameter = 0;
  for (int i = 0; i < 2; ++i) {
    reads[i].fill(fills[i]);
    tolvactl::Require(_GetBellTime(machine, &parameter, reads[i].data()) != 0, machine,
                      "reading the bells");
  }
  size_t written = 0;
  for (size_t p = 0; p < kLargestTable; ++p) {
    if (reads[0][p] != fills[0] || reads[1][p] != fills[1]) written = p + 1;
  }
  for (const BellShape& shape : kShapes) {
    if (written <= shape.bytes) {
      return {shape, parameter,
              std::vector<uint8_t>(reads[0].begin(), reads[0].begin() + shape.bytes)};
    }
  }
  throw tolvactl::Failure("the bell table has an unexpected size");
}

nlohmann::ordered_json ToJson(const BellTable& table) {
  nlohmann::ordered_json bells = nlohmann::ordered_json::array();
  const size_t n = table.shape.records;
  for (size_t j = 0; j < n; ++j) {
    nlohmann::ordered_json bell;
    for (size_t f = 0; f < table.shape.fields; ++f) bell[kFieldNames[f]] = table.bytes[f * n + j];
    bells.push_back(bell);
  }
  return {{"parameter", table.parameter}, {"bells", bells}};
}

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

uint8_t Byte(const nlohmann::json& bell, const char* name) {
  if (!bell.contains(name)) return 0;
  const int64_t value = bell.at(name).get<int64_t>();
  if (value < 0 || value > 255) {
    throw tolvactl::Failure(std::string("bells: ") + name + " must be 0..255");
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

TOLVACTL_COMMAND(bells) {
  auto* command = app.add_subcommand("bells", "read or write the bell schedule");
  command->require_subcommand(1);
  command->add_subcommand("get", "print the bell table")->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target);
    const BellTable table = ReadTable(connection->Machine());
    if (globals.json) {
      std::cout << ToJson(table).dump(2) << '\n';
    } else {
      PrintTable(table);
    }
  });

  static std::string file;
  auto* set = command->add_subcommand(
      "set", "write the bell table from a JSON file as 'bells get --json' prints it ('-': stdin)");
  set->add_option("file", file, "JSON file")->required();
  set->callback([&globals] {
    const nlohmann::json in = tolvactl::ReadJsonFile(file);
    const auto connection = tolvactl::Connection::Open(globals.target);
    BellTable table = ReadTable(connection->Machine());
    const nlohmann::json& bells = in.at("bells");
    const size_t n = table.shape.records;
    if (!bells.is_array() || bells.size() > n) {
      throw tolvactl::Failure("bells: this terminal holds " + std::to_string(n) + " bells");
    }
    std::fill(table.bytes.begin(), table.bytes.end(), 0);
    for (size_t j = 0; j < bells.size(); ++j) {
      for (size_t f = 0; f < table.shape.fields; ++f) {
        table.bytes[f * n + j] = Byte(bells[j], kFieldNames[f]);
      }
    }
    table.parameter = in.value("parameter", 0);
    tolvactl::Require(_SetBellTime(connection->Machine(), table.parameter, table.bytes.data()) != 0,
                      connection->Machine(), "writing the bells");
    const BellTable back = ReadTable(connection->Machine());
    if (globals.json) {
      std::cout << ToJson(back).dump(2) << '\n';
    } else {
      PrintTable(back);
    }
  });
}
