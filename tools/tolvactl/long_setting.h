// The seven long settings as tolvactl reads, prints and writes them: the
// library's arrays of 32-bit integers and their JSON form (a date, periods,
// days or flags), shared by `long` and the backups.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace tolvactl {

// Reads kind 1..7 into an array filled beyond what the library writes with
// a value no decoded field comes near. Throws Failure when the read fails.
std::vector<int32_t> ReadLongSetting(int32_t machine, int32_t kind);

// How many integers of a ReadLongSetting array the library wrote.
size_t LongSettingWritten(const std::vector<int32_t>& host);

// The fields of a kind-3 period on this terminal: 5 where the library wrote
// 2000 integers (the periods carry an extra value), else 4.
size_t PeriodFields(const std::vector<int32_t>& kind3);

nlohmann::ordered_json DecodeLongSetting(int32_t kind, const std::vector<int32_t>& host);

// The array to write from the JSON form; period_fields as PeriodFields
// gives for the terminal written to. Throws Failure naming the entry, the
// field and what it takes for malformed input.
std::vector<int32_t> EncodeLongSetting(int32_t kind, const nlohmann::json& in,
                                       size_t period_fields);

}  // namespace tolvactl
