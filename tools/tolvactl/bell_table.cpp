#include "bell_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "admin_call.h"
#include "failure.h"

namespace tolvactl {
namespace {

// Longer than the largest shape, 72 bytes, so that fill bytes remain past the end of a table.
constexpr size_t kLargestTable = 96;

// Bytes, records, fields, with bytes = records * fields. Keep them in ascending size:
// ReadBellTable takes the first that is large enough.
constexpr BellShape kShapes[] = {{24, 8, 3}, {32, 8, 4}, {36, 12, 3}, {72, 24, 3}};

// The position is the field's index in the table, so the order must match the terminal's layout.
const char* const kFieldNames[] = {"active", "hour", "minute", "fourth"};

// One field of bell `index` from the file, checked against what it can hold.
uint8_t Byte(const nlohmann::json& bell, size_t index, const char* name) {
  if (!bell.is_object()) {
    throw Failure("bells: bell " + std::to_string(index) +
                  " is not an object like {\"active\": 1, \"hour\": 8, \"minute\": 30}");
  }
  // A field left out counts as 0, so a bell without "active" is off.
  if (!bell.contains(name)) return 0;
  const std::string field = name;
  const int64_t high = field == "hour" ? 23 : field == "minute" ? 59 : 255;
  const nlohmann::json& value = bell.at(name);
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > high) {
    throw Failure("bells: bell " + std::to_string(index) + ": " + field + " takes 0.." +
                  std::to_string(high) + ", not " + value.dump());
  }
  return static_cast<uint8_t>(value.get<int64_t>());
}

}  // namespace

BellTable ReadBellTable(int32_t machine) {
  std::array<std::array<uint8_t, kLargestTable>, 2> reads{};
  const uint8_t fills[2] = {0xA5, 0x5A};
  int32_t parameter = 0;
  for (int i = 0; i < 2; ++i) {
    reads[i].fill(fills[i]);
    Require(_GetBellTime(machine, &parameter, reads[i].data()) != 0, machine, "reading the bells");
  }
  size_t written = 0;
  for (size_t p = 0; p < kLargestTable; ++p) {
    // A written byte can equal at most one of the two fills, so a real 0xA5 still shows up in the
    // second read.
    if (reads[0][p] != fills[0] || reads[1][p] != fills[1]) written = p + 1;
  }
  for (const BellShape& shape : kShapes) {
    if (written <= shape.bytes) {
      return {shape, parameter,
              std::vector<uint8_t>(reads[0].begin(), reads[0].begin() + shape.bytes)};
    }
  }
  throw Failure("the bell table has an unexpected size");
}

nlohmann::ordered_json BellTableJson(const BellTable& table) {
  nlohmann::ordered_json bells = nlohmann::ordered_json::array();
  const size_t n = table.shape.records;
  for (size_t j = 0; j < n; ++j) {
    nlohmann::ordered_json bell;
    // Fields are stored one after another: with 12 records, the minute of bell 2 is at 2 * 12 + 2
    // = 26.
    for (size_t f = 0; f < table.shape.fields; ++f) bell[kFieldNames[f]] = table.bytes[f * n + j];
    bells.push_back(bell);
  }
  return {{"parameter", table.parameter}, {"bells", bells}};
}

size_t FillBellTable(BellTable& table, const nlohmann::json& in) {
  if (!in.is_object() || !in.contains("bells") || !in["bells"].is_array()) {
    throw Failure("bells: no \"bells\" list (write it as 'bells get --json' prints it)");
  }
  if (in.contains("parameter") && !in["parameter"].is_number_integer()) {
    throw Failure("bells: \"parameter\" takes a whole number");
  }
  const nlohmann::json& bells = in.at("bells");
  const size_t n = table.shape.records;
  std::fill(table.bytes.begin(), table.bytes.end(), 0);
  const size_t taken = std::min(bells.size(), n);
  const auto* const fields_end = kFieldNames + table.shape.fields;
  for (size_t j = 0; j < taken; ++j) {
    for (size_t f = 0; f < table.shape.fields; ++f) {
      table.bytes[f * n + j] = Byte(bells[j], j, kFieldNames[f]);
    }
    // A field this terminal's bells do not have is a typo or another
    // family's table: writing the bell without it would change its meaning.
    for (const auto& [key, value] : bells[j].items()) {
      if (std::find(kFieldNames, fields_end, key) != fields_end) continue;
      std::string known;
      for (const auto* name = kFieldNames; name != fields_end; ++name) {
        known += (known.empty() ? "" : ", ") + std::string(*name);
      }
      throw Failure("bells: bell " + std::to_string(j) + " has a field '" + key +
                    "' this terminal's bells do not have (they take " + known + ")");
    }
  }
  table.parameter = in.value("parameter", 0);
  return bells.size() - taken;
}

}  // namespace tolvactl
