// The packed words of the long settings, against words worked out by hand
// from their bit layouts.
#include "commands/long_setting_words.h"

#include <gtest/gtest.h>

namespace tolva {
namespace {

struct PeriodCase {
  uint32_t word;
  Period period;
};

// bit 0 written; 1-9 extra; 10-14 start hour; 15-20 start minute;
// 21-25 end hour; 26-31 end minute.
const PeriodCase kPeriods[] = {
    {0x7A202007, {3, 8, 0, 17, 30}}, {0xEEFDDFFF, {511, 23, 59, 23, 59}},
    {0x01000001, {0, 0, 0, 8, 0}},   {0xB647A409, {4, 9, 15, 18, 45}},
    {0x00000001, {0, 0, 0, 0, 0}},
};

TEST(LongSettingWords, PeriodWords) {
  for (const PeriodCase& c : kPeriods) {
    EXPECT_EQ(PackPeriodWord(c.period), c.word) << std::hex << c.word;
    const Period p = UnpackPeriodWord(c.word);
    EXPECT_EQ(p.Extra, c.period.Extra);
    EXPECT_EQ(p.StartHour, c.period.StartHour);
    EXPECT_EQ(p.StartMinute, c.period.StartMinute);
    EXPECT_EQ(p.EndHour, c.period.EndHour);
    EXPECT_EQ(p.EndMinute, c.period.EndMinute);
  }
  // Reading ignores bit 0, so a word without it decodes the same.
  EXPECT_EQ(UnpackPeriodWord(0x7A202006).EndMinute, 30u);
}

struct DayCase {
  uint16_t word;
  CalendarDay day;
};

// bits 0-1 zero; 2-5 month; 6-10 day; 11-15 value.
const DayCase kDays[] = {
    {0x1E70, {12, 25, 3}}, {0x3800, {0, 0, 7}},    {0x0748, {2, 29, 0}},
    {0x0000, {0, 0, 0}},   {0xFFFC, {15, 31, 31}},
};

TEST(LongSettingWords, DayWords) {
  for (const DayCase& c : kDays) {
    EXPECT_EQ(PackDayWord(c.day), c.word) << std::hex << c.word;
    const CalendarDay d = UnpackDayWord(c.word);
    EXPECT_EQ(d.Month, c.day.Month);
    EXPECT_EQ(d.Day, c.day.Day);
    EXPECT_EQ(d.Value, c.day.Value);
  }
}

}  // namespace
}  // namespace tolva
