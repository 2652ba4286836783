// The bell schedule as tolvactl reads, prints and writes it: the host table
// of the library (one byte array per field) in the shape the terminal's
// family gives it, and its JSON form ({"parameter", "bells": [{"active",
// "hour", "minute"[, "fourth"]}]}), shared by `bells` and the backups.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace tolvactl {

struct BellShape {
  size_t bytes, records, fields;
};

struct BellTable {
  BellShape shape;
  int32_t parameter = 0;
  std::vector<uint8_t> bytes;
};

// Reads the table. The shape depends on the family, which no export
// reports, so it is found from the table itself: the library writes exactly
// the family's table size, and two reads over different fill bytes show
// where its writing stops. Throws Failure when the read fails.
BellTable ReadBellTable(int32_t machine);

nlohmann::ordered_json BellTableJson(const BellTable& table);

// Fills `table` (whose shape is the terminal's) from the JSON form: bells
// beyond the terminal's number and fields it does not have are not taken;
// returns how many bells were given beyond its number. Throws Failure, naming
// the bell and the rule, for a value it cannot hold (hours 0..23, minutes
// 0..59, the rest 0..255) or a document without a "bells" list.
size_t FillBellTable(BellTable& table, const nlohmann::json& in);

}  // namespace tolvactl
