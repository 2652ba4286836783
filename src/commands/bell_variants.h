// The bell table's five wire variants. A table is N records of up to four
// one-byte fields; the host holds it field by field (all flags, then all
// hours, then all minutes), the wire record by record, four bytes each.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"

namespace tolva {

inline constexpr uint32_t kBellWireRecordSize = 4;
inline constexpr uint32_t kMaxBellWireRecords = 24;

struct BellVariant {
  char Name;                  // 'A'..'E', as the documentation calls them
  uint32_t WireRecords;       // records on the wire
  uint32_t HostRecords;       // records per host field array
  uint32_t HostFields;        // host field arrays: flag, hour, minute (and a fourth)
  uint32_t Carried;           // records carried between host and wire; the rest are zero
  uint32_t MaxParameter;      // highest bell parameter a write takes
  uint32_t CheckedRecords;    // records whose hour and minute a write checks
  bool Spacing;               // active bells must lie apart (BellSpacingValid)
  uint32_t ReadParameterCap;  // a read reports at most this parameter
};

// The variant for the terminal's family, version and line.
BellVariant ChooseBellVariant(const MachineContext& context);

size_t BellHostTableSize(const BellVariant& variant);
size_t BellWireSize(const BellVariant& variant);

// The checks of a write: parameter range, hours and minutes, spacing.
bool BellTableValid(const BellVariant& variant, uint32_t parameter, const uint8_t* host);

// Active bells (flag not 0) must lie at least W = parameter * 0.8 + 1 seconds
// apart, so two active bells can never share a minute.
bool BellSpacingValid(uint32_t parameter, const uint8_t* flags, const uint8_t* hours,
                      const uint8_t* minutes, uint32_t count);

void BellHostToWire(const BellVariant& variant, const uint8_t* host, uint8_t* wire);
void BellWireToHost(const BellVariant& variant, const uint8_t* wire, uint8_t* host);

}  // namespace tolva
