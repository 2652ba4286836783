/*
 * Packs and unpacks period and day words through shared BitField constants, so both directions
 * agree on every position. No ranges are checked; callers do that first.
 */
#include "commands/long_setting_words.h"

namespace tolva {
namespace {

struct BitField {
  uint32_t shift;
  uint32_t width;
  // The shift binds tighter than the mask, so the field moves down to bit 0 before its upper
  // neighbours are cut off.
  constexpr uint32_t Get(uint32_t word) const { return word >> shift & ((1u << width) - 1); }
  // Masking keeps an oversized value out of the next field, but silently drops its high bits.
  constexpr uint32_t Put(uint32_t value) const { return (value & ((1u << width) - 1)) << shift; }
};

constexpr uint32_t kPeriodWritten = 1;
constexpr BitField kExtra{1, 9};
constexpr BitField kStartHour{10, 5};
constexpr BitField kStartMinute{15, 6};
constexpr BitField kEndHour{21, 5};
constexpr BitField kEndMinute{26, 6};

constexpr BitField kMonth{2, 4};
constexpr BitField kDay{6, 5};
constexpr BitField kValue{11, 5};

}  // namespace

uint32_t PackPeriodWord(const Period& p) {
  return kPeriodWritten | kExtra.Put(p.Extra) | kStartHour.Put(p.StartHour) |
         kStartMinute.Put(p.StartMinute) | kEndHour.Put(p.EndHour) | kEndMinute.Put(p.EndMinute);
}

Period UnpackPeriodWord(uint32_t word) {
  return {kExtra.Get(word), kStartHour.Get(word), kStartMinute.Get(word), kEndHour.Get(word),
          kEndMinute.Get(word)};
}

uint16_t PackDayWord(const CalendarDay& d) {
  // Month 12, day 25, value 3 gives 48 + 1600 + 6144 = 7792.
  return static_cast<uint16_t>(kMonth.Put(d.Month) | kDay.Put(d.Day) | kValue.Put(d.Value));
}

CalendarDay UnpackDayWord(uint16_t word) {
  return {kMonth.Get(word), kDay.Get(word), kValue.Get(word)};
}

}  // namespace tolva
