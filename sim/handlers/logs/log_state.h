// The logs a simulated terminal keeps, as the "general_log" and "super_log"
// sections of its state:
// the logical records, the read position (how many records a host has
// already taken), and how the log grows: generated from a seed, served from
// a raw file, or punched while the simulator runs.
#pragma once

#include <tolvasim/identity.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "handlers/logs/encoded_log.h"
#include "handlers/logs/records.h"

namespace tolvasim::logs {

struct LogGeneration {
  uint32_t count = 0;
  uint32_t seed = 1;
};

template <typename Record>
struct LogBook {
  std::vector<Record> records;
  // Records a host has taken with a new-only read and acknowledged.
  uint32_t read_position = 0;
  // A log of this many records made up from the seed, added the first time
  // the log is used (the family decides what its records can hold).
  std::optional<LogGeneration> generate;
  // Record bytes served verbatim instead of the records, in the layout of
  // whatever family the terminal is.
  std::string raw_file;
  std::vector<uint8_t> raw;
  // Set by a count query, so that the fetch behind it may move the position.
  bool counted = false;
  // The records' wire bytes as last served; not part of the saved state.
  EncodedLog encoded;
};

struct GeneralLogBook : LogBook<GeneralRecord> {
  // Records use the extended verify encoding; reads close with 1000.
  bool extended_verify = false;
  // A new punch every this many milliseconds while the simulator runs; 0: none.
  uint32_t punch_every_ms = 0;
  std::optional<std::chrono::steady_clock::time_point> punch_origin;
  uint64_t punches = 0;
};

using SuperLogBook = LogBook<SuperRecord>;

// Adds what is due before a command is answered: the generated records
// still pending and the punches of the time gone by, stamped with the
// terminal's clock (clock_now).
void Materialise(GeneralLogBook& book, const Identity& identity, uint32_t clock_now);
void Materialise(SuperLogBook& book, const Identity& identity);

// The records a terminal of this identity holds, pending ones included.
uint32_t HeldRecords(const GeneralLogBook& book, const Identity& identity);
uint32_t HeldRecords(const SuperLogBook& book, const Identity& identity);

// What the erase commands leave: no records and the read position at 0; how
// the log is encoded and punched stays.
void EraseLog(GeneralLogBook& book);
void EraseLog(SuperLogBook& book);

// After records were changed other than by appending: the next read encodes
// them afresh.
void ForgetEncoded(GeneralLogBook& book);
void ForgetEncoded(SuperLogBook& book);

void to_json(nlohmann::json& out, const GeneralRecord& record);
void from_json(const nlohmann::json& in, GeneralRecord& record);
void to_json(nlohmann::json& out, const SuperRecord& record);
void from_json(const nlohmann::json& in, SuperRecord& record);
void to_json(nlohmann::json& out, const GeneralLogBook& book);
void from_json(const nlohmann::json& in, GeneralLogBook& book);
void to_json(nlohmann::json& out, const SuperLogBook& book);
void from_json(const nlohmann::json& in, SuperLogBook& book);

}  // namespace tolvasim::logs
