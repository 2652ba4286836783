#include "collect/log_read.h"

#include <tolva.h>

#include <cstdio>
#include <limits>
#include <string>

#include "collect/terminal_link.h"

namespace tolva_collect {
namespace {

constexpr int32_t kRefusedPositions = 4;
constexpr int32_t kNoMoreRecords = 6;

std::string TimeText(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

std::vector<LogRecord> GetGeneral(int32_t machine) {
  std::vector<LogRecord> records;
  int32_t terminal = 0, enroll = 0, enroll_terminal = 0, verify = 0;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  while (_GetGeneralLogData(machine, &terminal, &enroll, &enroll_terminal, &verify, &year, &month,
                            &day, &hour, &minute, &second) == 1) {
    records.push_back({{terminal, enroll, enroll_terminal, verify},
                       TimeText(year, month, day, hour, minute, second)});
  }
  return records;
}

std::vector<LogRecord> GetSuper(int32_t machine) {
  std::vector<LogRecord> records;
  int32_t terminal = 0, manager = 0, manager_terminal = 0, target = 0, target_terminal = 0;
  int32_t manipulation = 0, backup = 0;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  while (_GetSuperLogData(machine, &terminal, &manager, &manager_terminal, &target,
                          &target_terminal, &manipulation, &backup, &year, &month, &day, &hour,
                          &minute, &second) == 1) {
    records.push_back(
        {{terminal, manager, manager_terminal, target, target_terminal, manipulation, backup},
         TimeText(year, month, day, hour, minute, second)});
  }
  return records;
}

}  // namespace

std::optional<std::vector<LogRecord>> ReadLogRange(int32_t machine, LogKind kind, int64_t first,
                                                   int64_t last) {
  constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
  if (first < 1 || first > kHighest || last < 0 || last > kHighest) {
    throw CollectError("position " + std::to_string(first) + " is out of the terminal's range");
  }
  const auto from = static_cast<int32_t>(first);
  const auto to = static_cast<int32_t>(last);
  const int32_t read = kind == LogKind::General ? _ReadGLogWithPos(machine, from, to)
                                                : _ReadSLogWithPos(machine, from, to);
  const int32_t code = LastError(machine);
  if (read == 0) {
    if (code == kRefusedPositions) return std::nullopt;
    throw CollectError("reading the " + std::string(TableOf(kind).name) +
                       " log failed (last error " + std::to_string(code) + ")");
  }
  if (code == kNoMoreRecords) return std::vector<LogRecord>{};
  std::vector<LogRecord> records =
      kind == LogKind::General ? GetGeneral(machine) : GetSuper(machine);
  if (LastError(machine) != kNoMoreRecords) {
    throw CollectError("handing out the " + std::string(TableOf(kind).name) +
                       " log's records failed (last error " + std::to_string(LastError(machine)) +
                       ")");
  }
  return records;
}

}  // namespace tolva_collect
