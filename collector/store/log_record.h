// A log record as the collector stores it: the values the library's get
// hands out, in the columns of tolvactl's CSV, and the record's time as
// "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolva_collect {

enum class LogKind { General, Super };

// The log's table and its value columns, in the order of LogRecord::values.
struct LogTable {
  const char* table;
  const char* name;  // "general" or "super", as the configuration says
  std::vector<const char*> columns;
};
const LogTable& TableOf(LogKind kind);

struct LogRecord {
  std::vector<int64_t> values;  // TableOf(kind).columns
  std::string time;

  bool operator==(const LogRecord&) const = default;
};

// Whether two records of the log are one record, whatever machine number
// the terminal was connected under: the terminal-number fields, which a
// terminal may fill with the host's number, are left out.
bool SameRecord(LogKind kind, const LogRecord& a, const LogRecord& b);

}  // namespace tolva_collect
