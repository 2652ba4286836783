#include "commands/long_settings.h"

#include <array>

#include "commands/long_setting_words.h"
#include "terminal/family_match.h"
#include "terminal/little_endian.h"
#include "terminal/packed_device_time.h"

namespace tolva {
namespace {

constexpr uint32_t kMaxHour = 23;
constexpr uint32_t kMaxMinute = 59;
// With 8 words a group, this covers words 0 to 79 of the 400; later words have no extra value.
constexpr uint32_t kFiveFieldGroups = 10;  // groups 0-9 carry the extra value
constexpr uint32_t kWordsPerGroup = 8;
constexpr uint32_t kMaxPeriodExtra = 15;
constexpr uint32_t kMaxDayValue = 7;

// ---- Families ---------------------------------------------------------------

struct LongSettingFamilyRow {
  FamilyMatch Applies;
  LongSettingFamily Family;
};

// Tried in order; families not listed take the plain layouts unchecked.
constexpr std::array<LongSettingFamilyRow, 6> kLongSettingFamilies{{
    {FamilyMatch::OfVersion(3, VersionTest::Above, 0x104), {true, true, true}},
    {FamilyMatch::Of(3), {false, true, true}},
    {FamilyMatch::OfVersion(4, VersionTest::Above, 0x104), {true, true, true}},
    {FamilyMatch::Of(4), {false, true, true}},
    {FamilyMatch::Of(8), {true, true, false}},
    {FamilyMatch::Any(), {false, false, false}},
}};

// ---- Field checks -------------------------------------------------------------

bool AtMost(int32_t value, uint32_t high) { return static_cast<uint32_t>(value) <= high; }

// A negative input becomes a value above 2 billion, so the upper-bound checks that follow refuse
// it without a separate test for below zero.
uint32_t U(int32_t value) { return static_cast<uint32_t>(value); }

uint32_t Seconds(uint32_t hour, uint32_t minute) { return hour * 3600 + minute * 60; }

// The month must already be known to be 1 to 12; both callers check that first.
uint32_t DaysIn(uint32_t month, const LongSettingCalendar& calendar) {
  // The year index only decides February; any leap index will do.
  return MonthLength(calendar.LeapYear ? 0 : 1, month);
}

// Checks the clock fields only. The limit on Extra differs by kind, and so does the order of start
// and end, so the encoders test those themselves.
bool ValidPeriod(const Period& p) {
  return p.StartHour <= kMaxHour && p.EndHour <= kMaxHour && p.StartMinute <= kMaxMinute &&
         p.EndMinute <= kMaxMinute;
}

// ---- Kinds 1 and 2: a date and time without a year -----------------------------

bool EncodeDate(const LongSettingFamily&, const LongSettingCalendar& calendar, const int32_t* host,
                uint8_t* block) {
  const int32_t month = host[0], day = host[1], hour = host[2], minute = host[3];
  if (month < 1 || !AtMost(month, 12)) return false;
  // Relies on the month check above, because DaysIn needs a real month.
  if (day < 1 || !AtMost(day, DaysIn(U(month), calendar))) return false;
  if (!AtMost(hour, kMaxHour) || !AtMost(minute, kMaxMinute)) return false;
  // Year index 0 is a leap year: dates after February count its leap day.
  StoreLe32(block, PackTime(0, U(month), U(day), U(hour), U(minute), 0));
  return true;
}

// Drops the year and the seconds, which have no place in the four host fields.
void DecodeDate(const LongSettingFamily&, const uint8_t* block, int32_t* host) {
  const DeviceDateTime t = UnpackTime(LoadLe32(block));
  host[0] = static_cast<int32_t>(t.Month);
  host[1] = static_cast<int32_t>(t.Day);
  host[2] = static_cast<int32_t>(t.Hour);
  host[3] = static_cast<int32_t>(t.Minute);
}

// ---- Kind 3: 50 groups of 8 daily periods ---------------------------------------

constexpr uint32_t kPeriodTableWords = 400;

// The host layout depends on the family: 400 entries take 2000 integers with five fields and 1600
// with four. The wire block is 1600 bytes either way.
size_t PeriodTableFields(const LongSettingFamily& family) {
  return family.FiveFieldPeriods ? 5 : 4;
}

bool EncodePeriodTable(const LongSettingFamily& family, const LongSettingCalendar&,
                       const int32_t* host, uint8_t* block) {
  const size_t fields = PeriodTableFields(family);
  for (uint32_t i = 0; i < kPeriodTableWords; ++i) {
    const int32_t* e = host + i * fields;
    // For entry 80 and later, the fifth host field is neither checked nor sent; the word carries 0
    // there instead.
    const bool carries_extra = family.FiveFieldPeriods && i < kFiveFieldGroups * kWordsPerGroup;
    const Period p{carries_extra ? U(e[4]) : 0, U(e[0]), U(e[1]), U(e[2]), U(e[3])};
    if (!ValidPeriod(p) || p.Extra > kMaxPeriodExtra) return false;
    const uint32_t start = Seconds(p.StartHour, p.StartMinute);
    const uint32_t end = Seconds(p.EndHour, p.EndMinute);
    // A start or end of 00:00 is exempt, so 22:00 to 00:00 passes and so does an unused all-zero
    // entry. Otherwise the end must be later: 08:00 to 08:00 (28800 both) is refused.
    if (family.OrderedPeriods && start != 0 && end != 0 && start >= end) return false;
    StoreLe32(block + 4 * i, PackPeriodWord(p));
  }
  return true;
}

void DecodePeriodTable(const LongSettingFamily& family, const uint8_t* block, int32_t* host) {
  const size_t fields = PeriodTableFields(family);
  for (uint32_t i = 0; i < kPeriodTableWords; ++i) {
    const Period p = UnpackPeriodWord(LoadLe32(block + 4 * i));
    int32_t* e = host + i * fields;
    e[0] = static_cast<int32_t>(p.StartHour);
    e[1] = static_cast<int32_t>(p.StartMinute);
    e[2] = static_cast<int32_t>(p.EndHour);
    e[3] = static_cast<int32_t>(p.EndMinute);
    // The fifth field exists only in the wider layout; writing it in the four-field layout would
    // overwrite the next entry's start hour. Past word 79 it is set to 0, matching what the
    // encoder sends.
    if (fields == 5) {
      e[4] = i < kFiveFieldGroups * kWordsPerGroup ? static_cast<int32_t>(p.Extra) : 0;
    }
  }
}

// ---- Kinds 4 and 5: ten periods with an extra value first ----------------------

constexpr uint32_t kExtraPeriods = 10;
// The same count as a five-field period table entry but in another order: here the extra value
// comes first, there it comes last.
constexpr size_t kExtraPeriodFields = 5;

// Shared by kinds 4 and 5, which differ only in the highest extra value and in whether the order
// of times is checked.
bool EncodeExtraPeriods(uint32_t max_extra, bool ordered, const int32_t* host, uint8_t* block) {
  for (uint32_t i = 0; i < kExtraPeriods; ++i) {
    const int32_t* e = host + i * kExtraPeriodFields;
    const Period p{U(e[0]), U(e[1]), U(e[2]), U(e[3]), U(e[4])};
    if (!ValidPeriod(p) || p.Extra > max_extra) return false;
    const uint32_t start = Seconds(p.StartHour, p.StartMinute);
    const uint32_t end = Seconds(p.EndHour, p.EndMinute);
    // Looser than the period table: equal times pass here, so 08:00 to 08:00 is accepted and 09:00
    // to 08:00 is refused. A time of 00:00 on either side skips the test.
    if (ordered && start != 0 && end != 0 && end < start) return false;
    StoreLe32(block + 4 * i, PackPeriodWord(p));
  }
  return true;
}

bool EncodeKind4(const LongSettingFamily&, const LongSettingCalendar&, const int32_t* host,
                 uint8_t* block) {
  return EncodeExtraPeriods(4, false, host, block);
}

// Takes extra values up to 5, where kind 4 stops at 4, and checks the order of times only for
// families that ask for it.
bool EncodeKind5(const LongSettingFamily& family, const LongSettingCalendar&, const int32_t* host,
                 uint8_t* block) {
  return EncodeExtraPeriods(5, family.OrderedExtraPeriods, host, block);
}

void DecodeExtraPeriods(const LongSettingFamily&, const uint8_t* block, int32_t* host) {
  for (uint32_t i = 0; i < kExtraPeriods; ++i) {
    const Period p = UnpackPeriodWord(LoadLe32(block + 4 * i));
    int32_t* e = host + i * kExtraPeriodFields;
    e[0] = static_cast<int32_t>(p.Extra);
    e[1] = static_cast<int32_t>(p.StartHour);
    e[2] = static_cast<int32_t>(p.StartMinute);
    e[3] = static_cast<int32_t>(p.EndHour);
    e[4] = static_cast<int32_t>(p.EndMinute);
  }
}

// ---- Kind 6: 256 calendar days ---------------------------------------------------

constexpr uint32_t kCalendarDays = 256;
constexpr size_t kCalendarDayFields = 3;

// Each entry is month, day and value in the host array and one 16-bit word in the block, 512 bytes
// in all. One bad entry refuses the whole table.
bool EncodeCalendarDays(const LongSettingFamily&, const LongSettingCalendar& calendar,
                        const int32_t* host, uint8_t* block) {
  for (uint32_t i = 0; i < kCalendarDays; ++i) {
    const int32_t* e = host + i * kCalendarDayFields;
    CalendarDay d{U(e[0]), U(e[1]), U(e[2])};
    // Tested before the entry is known to be used, so an unused entry with a value of 8 is refused
    // too.
    if (d.Value > kMaxDayValue) return false;
    // A zero in either field marks the entry as unused. Month 2 with day 0 and value 3 is sent as
    // 0, 0, 3: the stray month is cleared but the value is kept.
    if (d.Month != 0 && d.Day != 0) {
      if (d.Month > 12 || d.Day > DaysIn(d.Month, calendar)) return false;
    } else {
      d.Month = d.Day = 0;  // an unused entry
    }
    StoreLe16(block + 2 * i, PackDayWord(d));
  }
  return true;
}

void DecodeCalendarDays(const LongSettingFamily&, const uint8_t* block, int32_t* host) {
  for (uint32_t i = 0; i < kCalendarDays; ++i) {
    const CalendarDay d = UnpackDayWord(LoadLe16(block + 2 * i));
    int32_t* e = host + i * kCalendarDayFields;
    e[0] = static_cast<int32_t>(d.Month);
    e[1] = static_cast<int32_t>(d.Day);
    e[2] = static_cast<int32_t>(d.Value);
  }
}

// ---- Kind 7: ten sets of five flags -----------------------------------------------

constexpr uint32_t kFlagSets = 10;

// Never refuses: any nonzero integer counts as a set flag. The flags 1, 0, 1, 0, 0 become bits 0
// and 2, a byte of 5.
bool EncodeFlagSets(const LongSettingFamily&, const LongSettingCalendar&, const int32_t* host,
                    uint8_t* block) {
  for (uint32_t i = 0; i < kFlagSets; ++i) {
    uint8_t byte = 0;
    for (uint32_t k = 0; k < kFlagsPerByte; ++k) {
      if (host[i * kFlagsPerByte + k] != 0) byte = static_cast<uint8_t>(byte | 1u << k);
    }
    block[i] = byte;
  }
  return true;
}

void DecodeFlagSets(const LongSettingFamily&, const uint8_t* block, int32_t* host) {
  for (uint32_t i = 0; i < kFlagSets; ++i) {
    // Gives exactly 0 or 1, so a flag written as 7 reads back as 1. Bits 5 to 7 of the byte are
    // ignored.
    for (uint32_t k = 0; k < kFlagsPerByte; ++k) host[i * kFlagsPerByte + k] = block[i] >> k & 1;
  }
}

// ---- The kinds -----------------------------------------------------------------

using Encoder = bool (*)(const LongSettingFamily&, const LongSettingCalendar&, const int32_t*,
                         uint8_t*);
using Decoder = void (*)(const LongSettingFamily&, const uint8_t*, int32_t*);

// Ties a kind's block size to the two functions that rely on it: neither is told the size, so
// block_bytes must cover all that they read or write.
struct LongSettingKind {
  size_t block_bytes;
  Encoder encode;
  Decoder decode;
};

// Indexed by kind - 1.
constexpr std::array<LongSettingKind, kLongSettingKindCount> kLongSettingKinds{{
    {4, EncodeDate, DecodeDate},
    {4, EncodeDate, DecodeDate},
    {4 * kPeriodTableWords, EncodePeriodTable, DecodePeriodTable},
    {4 * kExtraPeriods, EncodeKind4, DecodeExtraPeriods},
    {4 * kExtraPeriods, EncodeKind5, DecodeExtraPeriods},
    {2 * kCalendarDays, EncodeCalendarDays, DecodeCalendarDays},
    {kFlagSets, EncodeFlagSets, DecodeFlagSets},
}};

// Callers allocate kMaxLongSettingBlock bytes for every kind. Kind 3 needs the most, 1600 bytes,
// so a change to its table must move the constant with it.
static_assert(4 * kPeriodTableWords == kMaxLongSettingBlock);

}  // namespace

LongSettingFamily LongSettingFamilyOf(const MachineContext& context) {
  // The last row matches any terminal, so there is always a row to dereference; keep it last.
  return FirstMatch(kLongSettingFamilies, context)->Family;
}

// Returns 0 for an unknown kind, which callers use as their test before they touch a block. Known
// kinds give from 4 bytes for a date to 1600 for the period table.
size_t LongSettingBlockSize(uint32_t kind) {
  if (kind < 1 || kind > kLongSettingKindCount) return 0;
  return kLongSettingKinds[kind - 1].block_bytes;
}

bool EncodeLongSetting(uint32_t kind, const LongSettingFamily& family,
                       const LongSettingCalendar& calendar, const int32_t* host, uint8_t* block) {
  // Kinds count from 1 and the array from 0, so this guard also keeps kind 0 from wrapping to a
  // huge index.
  if (kind < 1 || kind > kLongSettingKindCount) return false;
  return kLongSettingKinds[kind - 1].encode(family, calendar, host, block);
}

void DecodeLongSetting(uint32_t kind, const LongSettingFamily& family, const uint8_t* block,
                       int32_t* host) {
  // An unknown kind leaves the host array unchanged and gives no sign of it, so callers must check
  // the kind beforehand.
  if (kind < 1 || kind > kLongSettingKindCount) return;
  kLongSettingKinds[kind - 1].decode(family, block, host);
}

}  // namespace tolva
