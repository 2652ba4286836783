/*
 * Asks the selected terminal for its identification code and records the matching family and
 * version in the context. IdentifyDevice sends the command, takes the reply, lets
 * ApplyIdentification run the code through a table and writes a debug line. It selects no machine,
 * so the caller must do that first.
 */
#include "connection/identify_device.h"

#include <array>
#include <cstdio>

#include "connection/command_codes.h"
#include "connection/timeouts.h"
#include "connection/tvlink_adapter.h"
#include "frame/last_error.h"
#include "platform/debug_output.h"

namespace tolva {
namespace {

enum class Match : uint8_t { Low16, Low24, Exact };
// Names the part of the code that holds the version: the bits above the 16 or 24 that were
// matched. Unchanged rows match the whole code, so no bits are left for one.
enum class Version : uint8_t { Above16, Above24, Unchanged };

struct IdentificationRow {
  Match match;
  uint32_t pattern;
  int32_t type;
  Version version;
};

// Compared in order; a later match overrides an earlier one (a code whose low
// 24 bits are 0x012910 first matches no exact row, then becomes family 7).
constexpr std::array<IdentificationRow, 10> kIdentificationTable{{
    {Match::Low16, 0x0100, 2, Version::Above16},
    {Match::Low16, 0x2960, 3, Version::Above16},
    {Match::Low16, 0x2962, 4, Version::Above16},
    {Match::Exact, 0x00002910, 5, Version::Unchanged},
    {Match::Exact, 0x00002912, 6, Version::Unchanged},
    {Match::Low24, 0x012910, 7, Version::Above24},
    {Match::Low16, 0x3600, 8, Version::Above16},
    {Match::Low16, 0x1005, 9, Version::Above16},
    {Match::Low16, 0xA300, 10, Version::Above16},
    {Match::Low16, 0xA500, 11, Version::Above16},
}};

bool Matches(const IdentificationRow& row, uint32_t code) {
  switch (row.match) {
    case Match::Low16:
      return (code & 0xFFFF) == row.pattern;
    case Match::Low24:
      return (code & 0xFFFFFF) == row.pattern;
    case Match::Exact:
      return code == row.pattern;
  }
  return false;
}

}  // namespace

// 0x00052960 matches on its low 16 bits and gives type 3, version 5; 0x02012910 matches on its low
// 24 and gives type 7, version 2. A code that matches no row leaves both fields as they were.
void ApplyIdentification(MachineContext& context, uint32_t code) {
  for (const IdentificationRow& row : kIdentificationTable) {
    if (!Matches(row, code)) continue;
    context.DeviceType = row.type;
    if (row.version == Version::Above16) context.DeviceVersion = static_cast<int32_t>(code >> 16);
    if (row.version == Version::Above24) context.DeviceVersion = static_cast<int32_t>(code >> 24);
  }
}

void WriteTypeDebugLine(const MachineContext& context) {
  // The longest line is 45 characters plus the terminator, so nothing is cut off.
  char line[64];
  std::snprintf(line, sizeof line, "TOLVA: type = %d, version = %x", context.DeviceType,
                static_cast<unsigned>(context.DeviceVersion));
  platform::DebugOutput(line);
}

int32_t IdentifyDevice(MachineContext& context) {
  using namespace transport;
  if (TransportSendCommand(static_cast<uint16_t>(CommandCode::Identify), 1, 0,
                           kExchangeTimeoutMs) == 0) {
    context.LastError = kSendFailed;
    return 0;
  }
  uint16_t word = 0;
  uint32_t code = 0;
  // The result word is not examined: the code alone identifies the family.
  const bool received = TransportReceiveReply(&word, &code, kExchangeTimeoutMs) != 0;
  if (!received) {
    context.LastError = kReceiveFailed;
    // 0 matches no row, so a lost reply keeps the earlier type and version; the debug line is
    // still written.
    code = 0;
  }
  ApplyIdentification(context, code);
  WriteTypeDebugLine(context);
  // Tells whether a reply came, not whether its code was recognised: an unknown code also returns
  // 1.
  return received ? 1 : 0;
}

}  // namespace tolva
