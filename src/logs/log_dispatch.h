// Which read variant and which record decoder serve a terminal, by family
// and version. One row names both for both logs, so that a read and the
// gets that follow it always agree on the record size.
#pragma once

#include <cstdint>
#include <span>

#include "logs/log_entries.h"
#include "terminal/family_match.h"

namespace tolva::logs {

// How the records of one log travel.
struct ReadVariant {
  uint32_t RecordSize;
  bool Acknowledge;  // the host sends the record count back after the records
  bool TwoBlocks;    // the records arrive split over two blocks, counts first
};

struct GeneralLogFormat {
  ReadVariant Read;
  GeneralDecoder Decode;
};

struct SuperLogFormat {
  ReadVariant Read;
  SuperDecoder Decode;
};

struct LogDispatchRow {
  FamilyMatch Applies;
  GeneralLogFormat General;
  SuperLogFormat Super;
};

// The rows in the order they are tried; the last one matches every device.
std::span<const LogDispatchRow> LogDispatchTable();

// The first row matching the family and version.
const LogDispatchRow& FindLogDispatch(int32_t device_type, int32_t device_version);

// The index in LogDispatchTable() of the machine's row, which a read keeps
// in its list (LogList::FormatRow) for the gets that follow.
uint32_t LogDispatchRowOf(const MachineContext& context);

// The formats the records of a list were read with.
inline const GeneralLogFormat& GeneralFormatOf(const LogList& list) {
  return LogDispatchTable()[list.FormatRow].General;
}
inline const SuperLogFormat& SuperFormatOf(const LogList& list) {
  return LogDispatchTable()[list.FormatRow].Super;
}

}  // namespace tolva::logs
