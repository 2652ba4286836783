/*
 * Picks the bell table layout for a terminal and checks and converts tables by it.
 * ChooseBellVariant walks an ordered rule table and returns a BellVariant, and the other functions
 * take their sizes, limits and checks from that value, so a new layout is mostly new data. For a
 * write, BellTableValid comes before BellHostToWire, which checks nothing itself. For a read,
 * BellWireToHost turns the received records back into field arrays. Both sides must use the same
 * variant, or the offsets no longer agree.
 */
#include "commands/bell_variants.h"

#include <array>
#include <cstring>

#include "terminal/family_match.h"

namespace tolva {
namespace {

// The largest uint32_t, so a "greater than" test against it can never succeed; it switches off a
// limit without a separate flag.
constexpr uint32_t kAnyParameter = UINT32_MAX;

// Host and wire both hold 12 records, but the host table takes 36 bytes and the wire 48, because
// each wire record has a fourth byte that stays zero.
constexpr BellVariant kBaseline{.Name = 'A',
                                .WireRecords = 12,
                                .HostRecords = 12,
                                .HostFields = 3,
                                .Carried = 12,
                                .MaxParameter = 12,
                                .CheckedRecords = 12,
                                .Spacing = false,
                                .ReadParameterCap = kAnyParameter};
// Four data bytes a record, no checks.
constexpr BellVariant kFourField{.Name = 'B',
                                 .WireRecords = 8,
                                 .HostRecords = 8,
                                 .HostFields = 4,
                                 .Carried = 8,
                                 .MaxParameter = kAnyParameter,
                                 .CheckedRecords = 0,
                                 .Spacing = false,
                                 .ReadParameterCap = kAnyParameter};
// A host table of 12 of which the wire carries the first 10.
constexpr BellVariant kTenOfTwelve{.Name = 'C',
                                   .WireRecords = 10,
                                   .HostRecords = 12,
                                   .HostFields = 3,
                                   .Carried = 10,
                                   .MaxParameter = 12,
                                   .CheckedRecords = 10,
                                   .Spacing = false,
                                   .ReadParameterCap = kAnyParameter};
// Ten wire records of which the terminal uses 8.
constexpr BellVariant kEightOfTen{.Name = 'D',
                                  .WireRecords = 10,
                                  .HostRecords = 8,
                                  .HostFields = 3,
                                  .Carried = 8,
                                  .MaxParameter = 8,
                                  .CheckedRecords = 0,
                                  .Spacing = false,
                                  .ReadParameterCap = 8};
constexpr BellVariant kSpaced12{.Name = 'E',
                                .WireRecords = 12,
                                .HostRecords = 12,
                                .HostFields = 3,
                                .Carried = 12,
                                .MaxParameter = 255,
                                .CheckedRecords = 12,
                                .Spacing = true,
                                .ReadParameterCap = kAnyParameter};
// Differs from kSpaced12 only in its record counts. Its 24 records fill kMaxBellWireRecords
// exactly, so a larger variant would need that constant raised, since callers size their wire
// buffers by it.
constexpr BellVariant kSpaced24{.Name = 'E',
                                .WireRecords = 24,
                                .HostRecords = 24,
                                .HostFields = 3,
                                .Carried = 24,
                                .MaxParameter = 255,
                                .CheckedRecords = 24,
                                .Spacing = true,
                                .ReadParameterCap = kAnyParameter};

constexpr int32_t kAnyLine = -1;

// One rule: the variant applies when both the family test and the line test pass. Put narrower
// rules before wider ones, as with the family 3 version test, which the plain family 3 row would
// otherwise hide.
struct BellVariantRow {
  FamilyMatch Applies;
  int32_t Line;  // kAnyLine: both device lines
  const BellVariant* Variant;
};

// Tried in order; families not listed use the baseline.
constexpr std::array<BellVariantRow, 13> kBellVariantRows{{
    {FamilyMatch::Of(1), kAnyLine, &kFourField},
    {FamilyMatch::Of(4), 0, &kTenOfTwelve},
    {FamilyMatch::Of(5), 0, &kTenOfTwelve},
    {FamilyMatch::Of(6), 0, &kTenOfTwelve},
    {FamilyMatch::Of(4), 1, &kEightOfTen},
    {FamilyMatch::Of(5), 1, &kEightOfTen},
    {FamilyMatch::Of(6), 1, &kEightOfTen},
    {FamilyMatch::OfVersion(3, VersionTest::Above, 0x105), kAnyLine, &kSpaced24},
    {FamilyMatch::Of(3), kAnyLine, &kSpaced12},
    {FamilyMatch::Of(8), kAnyLine, &kSpaced24},
    {FamilyMatch::Of(10), kAnyLine, &kSpaced24},
    {FamilyMatch::Of(11), kAnyLine, &kSpaced24},
    {FamilyMatch::Any(), kAnyLine, &kBaseline},
}};

constexpr uint32_t kMaxHour = 23;
constexpr uint32_t kMaxMinute = 59;

}  // namespace

BellVariant ChooseBellVariant(const MachineContext& context) {
  for (const BellVariantRow& row : kBellVariantRows) {
    if (!row.Applies.Matches(context)) continue;
    if (row.Line != kAnyLine && row.Line != context.DeviceLine) continue;
    return *row.Variant;
  }
  return kBaseline;
}

// Bytes the caller's table must hold: 12 records of 3 fields take 36, and 8 records of 4 fields
// take 32.
size_t BellHostTableSize(const BellVariant& variant) {
  return static_cast<size_t>(variant.HostRecords) * variant.HostFields;
}

size_t BellWireSize(const BellVariant& variant) {
  return static_cast<size_t>(variant.WireRecords) * kBellWireRecordSize;
}

bool BellSpacingValid(uint32_t parameter, const uint8_t* flags, const uint8_t* hours,
                      const uint8_t* minutes, uint32_t count) {
  // Integer form of parameter * 0.8 + 1, rounded down before the 1 is added: 255 gives 204 + 1 =
  // 205 seconds. The 64-bit type keeps the product from overflowing for large parameters. Even
  // parameter 0 leaves a window of 1, which refuses two equal times.
  const int64_t window = static_cast<int64_t>(parameter) * 800 / 1000 + 1;
  for (uint32_t i = 0; i < count; ++i) {
    if (flags[i] == 0) continue;
    const int64_t ti = hours[i] * 3600 + minutes[i] * 60;
    // Starts after i, so each pair is compared once and no bell is compared with itself. The
    // records need not be sorted.
    for (uint32_t j = i + 1; j < count; ++j) {
      if (flags[j] == 0) continue;
      const int64_t tj = hours[j] * 3600 + minutes[j] * 60;
      // Times are whole minutes, so a window of 205 seconds refuses bells 3 minutes (180) apart
      // and accepts 4 minutes (240).
      if ((ti > tj ? ti - tj : tj - ti) < window) return false;
    }
  }
  return true;
}

bool BellTableValid(const BellVariant& variant, uint32_t parameter, const uint8_t* host) {
  if (parameter > variant.MaxParameter) return false;
  // The field arrays lie HostRecords apart, not Carried or WireRecords. With 12 records, hours
  // start at byte 12 and minutes at byte 24.
  const uint32_t n = variant.HostRecords;
  const uint8_t* flags = host;
  const uint8_t* hours = host + n;
  const uint8_t* minutes = host + 2 * n;
  // Inactive records are checked too: a terminal rejects them all the same.
  for (uint32_t j = 0; j < variant.CheckedRecords; ++j) {
    if (hours[j] > kMaxHour || minutes[j] > kMaxMinute) return false;
  }
  // The variants with Spacing set check the hours and minutes of all their records above, so the
  // times compared here are already in range.
  return !variant.Spacing || BellSpacingValid(parameter, flags, hours, minutes, n);
}

void BellHostToWire(const BellVariant& variant, const uint8_t* host, uint8_t* wire) {
  // Clears what the loop doesn't reach: the fourth byte of three-field records, and wire records
  // past Carried, such as records 8 and 9 of kEightOfTen.
  std::memset(wire, 0, BellWireSize(variant));
  for (uint32_t j = 0; j < variant.Carried; ++j) {
    for (uint32_t k = 0; k < variant.HostFields; ++k) {
      // Transposes field arrays into records. With 12 host records, the minute (k = 2) of record 2
      // moves from host[26] to wire[10].
      wire[j * kBellWireRecordSize + k] = host[k * variant.HostRecords + j];
    }
  }
}

// Fills the whole host table, not just the carried part. For kTenOfTwelve, records 10 and 11
// become zero instead of keeping the caller's old bytes; for kEightOfTen, wire records 8 and 9 are
// ignored.
void BellWireToHost(const BellVariant& variant, const uint8_t* wire, uint8_t* host) {
  for (uint32_t j = 0; j < variant.HostRecords; ++j) {
    for (uint32_t k = 0; k < variant.HostFields; ++k) {
      host[k * variant.HostRecords + j] =
          j < variant.Carried ? wire[j * kBellWireRecordSize + k] : uint8_t{0};
    }
  }
}

}  // namespace tolva
