// Bell tables in every wire variant, and the door, end to end.
#include <vector>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

// Sends bell tables and door states to a simulated terminal, reads them back and looks at what the
// terminal itself holds. A bell table is laid out by field, not by record: with n records, the n
// active flags come first, then n hours, n minutes and, with four fields, n further bytes. One
// terminal is linked at a time as machine 1, so the loop over the variants disconnects before it
// connects the next.
class AdminBells : public AdminE2e {};

struct VariantCase {
  const char* name;
  int family;
  uint32_t version;
  int line;
  size_t host_records;
  size_t host_fields;
  size_t carried;  // records that survive a round trip
  int32_t parameter;
};

const VariantCase kVariants[] = {
    {"A", 0, 0, 0, 12, 3, 12, 12},       {"A", 9, 0, 0, 12, 3, 12, 5},
    {"B", 1, 0, 1, 8, 4, 8, 300},        {"C", 4, 0x10, 0, 12, 3, 10, 12},
    {"D", 5, 0, 1, 8, 3, 8, 8},          {"E12", 3, 0x105, 0, 12, 3, 12, 255},
    {"E24", 3, 0x106, 0, 24, 3, 24, 10}, {"E24", 10, 0x21, 0, 24, 3, 24, 0},
};

TEST_F(AdminBells, EveryVariantRoundTrips) {
  for (const VariantCase& v : kVariants) {
    Connect(v.family, v.version, v.line);
    const size_t n = v.host_records;
    std::vector<uint8_t> table(n * v.host_fields, 0);
    for (size_t j = 0; j < n; ++j) {
      table[j] = j % 2 == 0 ? 1 : 0;                        // active flag
      table[n + j] = static_cast<uint8_t>(j);               // hour
      // Every record gets an hour of its own, so no two active bells fall on the same minute,
      // which a terminal may refuse.
      table[2 * n + j] = static_cast<uint8_t>(5 * j % 60);  // minute
      if (v.host_fields == 4) table[3 * n + j] = static_cast<uint8_t>(0xA0 + j);
    }
    ASSERT_EQ(_SetBellTime(kMachine, v.parameter, table.data()), 1) << v.name;
    // The 0xCC fill shows that records the terminal drops come back written as zero, not left
    // untouched.
    std::vector<uint8_t> back(table.size(), 0xCC);
    int32_t parameter = -1;
    ASSERT_EQ(_GetBellTime(kMachine, &parameter, back.data()), 1) << v.name;
    EXPECT_EQ(parameter, v.parameter) << v.name;
    for (size_t f = 0; f < v.host_fields; ++f) {
      for (size_t j = 0; j < n; ++j) {
        // Variant C carries 10 of 12 records, so records 10 and 11 must read as zero in all three
        // fields.
        const uint8_t expected = j < v.carried ? table[f * n + j] : 0;
        EXPECT_EQ(back[f * n + j], expected) << v.name << " field " << f << " record " << j;
      }
    }
    _DisconnectAll();
  }
}

TEST_F(AdminBells, LineOneTerminalsUseEightOfTenRecords) {
  json bells = json::array();
  for (int record = 0; record < 9; ++record) bells.push_back("00000000");
  bells.push_back("01090909");  // a record the family does not use
  Connect(6, 0, 1, {{"device", {{"bell_parameter", 12}, {"bells", bells}}}});
  std::vector<uint8_t> back(24, 0xCC);
  int32_t parameter = 0;
  ASSERT_EQ(_GetBellTime(kMachine, &parameter, back.data()), 1);
  EXPECT_EQ(parameter, 8);
  std::vector<uint8_t> table(24, 0);
  ASSERT_EQ(_SetBellTime(kMachine, 8, table.data()), 1);
  EXPECT_EQ(State()["device"]["bells"][9], "00000000");
}

TEST_F(AdminBells, TheSpacingRuleKeepsTheTerminalsTable) {
  Connect(8);
  std::vector<uint8_t> table(72, 0);
  table[0] = table[1] = 1;    // two active bells...
  table[24] = table[25] = 8;  // ...both at 08:00
  EXPECT_EQ(_SetBellTime(kMachine, 10, table.data()), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_EQ(State()["device"]["bells"][0], "00000000");
  table[49] = 1;  // the second at 08:01
  EXPECT_EQ(_SetBellTime(kMachine, 10, table.data()), 1);
  EXPECT_EQ(State()["device"]["bells"][1], "01080100");
}

TEST_F(AdminBells, TheDoorState) {
  Connect(2, 0x300);
  EXPECT_EQ(_SetDoorStatus(kMachine, 3), 1);
  EXPECT_EQ(State()["device"]["door"], 3);
  int32_t state = 0;
  EXPECT_EQ(_GetDoorStatus(kMachine, &state), 1);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(_SetDoorStatus(kMachine, 0), 1);
  state = 9;
  EXPECT_EQ(_GetDoorStatus(kMachine, &state), 0);  // 0 is no state
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(state, 9);
}

}  // namespace
}  // namespace e2e
