// The packed words the long settings are made of.
//
// Period word (32 bits): bit 0 set on every word written; bits 1-9 an extra
// value; bits 10-14 start hour; 15-20 start minute; 21-25 end hour; 26-31
// end minute.
// Day word (16 bits): bits 0-1 zero; bits 2-5 month; 6-10 day; 11-15 value.
// Flag byte: bit k for flag k, k = 0..4.
#pragma once

#include <cstdint>

namespace tolva {

struct Period {
  uint32_t Extra = 0;
  uint32_t StartHour = 0, StartMinute = 0;
  uint32_t EndHour = 0, EndMinute = 0;
};

uint32_t PackPeriodWord(const Period& period);  // fields must fit their bits
Period UnpackPeriodWord(uint32_t word);

struct CalendarDay {
  uint32_t Month = 0, Day = 0, Value = 0;
};

uint16_t PackDayWord(const CalendarDay& day);  // fields must fit their bits
CalendarDay UnpackDayWord(uint16_t word);

inline constexpr uint32_t kFlagsPerByte = 5;

}  // namespace tolva
