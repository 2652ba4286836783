#include "bell_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "admin_call.h"
#include "failure.h"

namespace tolvactl {
namespace {

constexpr size_t kLargestTable = 96;

constexpr BellShape kShapes[] = {{24, 8, 3}, {32, 8, 4}, {36, 12, 3}, {72, 24, 3}};

const char* const kFieldNames[] = {"active", "hour", "minute", "fourth"};

uint8_t Byte(const nlohmann::json& bell, const char* name) {
  if (!bell.contains(name)) return 0;
  const int64_t value = bell.at(name).get<int64_t>();
  if (value < 0 || value > 255) throw Failure(std::string("bells: ") + name + " must be 0..255");
  return static_cast<uint8_t>(value);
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
    for (size_t f = 0; f < table.shape.fields; ++f) bell[kFieldNames[f]] = table.bytes[f * n + j];
    bells.push_back(bell);
  }
  return {{"parameter", table.parameter}, {"bells", bells}};
}

size_t FillBellTable(BellTable& table, const nlohmann::json& in) {
  const nlohmann::json& bells = in.at("bells");
  if (!bells.is_array()) throw Failure("bells: a list of bells is expected");
  const size_t n = table.shape.records;
  std::fill(table.bytes.begin(), table.bytes.end(), 0);
  const size_t taken = std::min(bells.size(), n);
  for (size_t j = 0; j < taken; ++j) {
    for (size_t f = 0; f < table.shape.fields; ++f) {
      table.bytes[f * n + j] = Byte(bells[j], kFieldNames[f]);
    }
  }
  table.parameter = in.value("parameter", 0);
  return bells.size() - taken;
}

}  // namespace tolvactl
