// The verify and manipulation tables: their entries, and what an index at
// or beyond a table's end gives.
#include <gtest/gtest.h>

#include "logs/manipulation_tables.h"
#include "terminal/verify_tables.h"

namespace tolva::logs {
namespace {

// Probes the lookup tables one entry at a time, then the functions built on them. A verify lookup
// at or past the end of its table gives 0, while a manipulation lookup gives 255, so each table is
// probed inside, at its size and far beyond. The remaining tests check how looked-up values are
// combined into a mode and when a raw code replaces the backup number.
struct VerifyTableCase {
  const char* name;
  VerifyTable table;
  size_t size;
  uint32_t index;  // a probe inside the table
  int32_t value;
};

TEST(VerifyTables, EntriesAndTheirEnd) {
  const VerifyTableCase cases[] = {
      {"VG16", kVG16, 20, 15, 22}, {"VG19", kVG19, 19, 17, 25}, {"VF1", kVF1, 44, 17, 40},
      {"A10", kA10, 10, 9, 7},     {"B10", kB10, 10, 6, 2},     {"A9", kA9, 9, 8, 7},
      {"B9", kB9, 9, 3, 3},        {"T15", kT15, 15, 14, 34},
  };
  for (const VerifyTableCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.table.size(), c.size);
    EXPECT_EQ(VerifyEntry(c.table, c.index), c.value);
    EXPECT_EQ(VerifyEntry(c.table, static_cast<uint32_t>(c.size)), 0);
    EXPECT_EQ(VerifyEntry(c.table, 0xFFFFFFFF), 0);
  }
  // Index 42 lies inside the 44 entries, so a 0 can be a stored value as well as the answer past
  // the end.
  EXPECT_EQ(VerifyEntry(kVF1, 41), 64);
  EXPECT_EQ(VerifyEntry(kVF1, 42), 0);
}

TEST(VerifyTables, Encodings) {
  EXPECT_EQ(PlainVerifyMode(kVG16, 51), 51);
  EXPECT_EQ(PlainVerifyMode(kVG16, 255), 250 + 11);  // 255 = 5 x 50 + 5, VG16[5] = 11
  // 131585 = 1 + 2 x 256 + 2 x 65536: the table value stays in the low byte and the last two
  // arguments fill the next two.
  EXPECT_EQ(ExtendedVerifyMode(kVG16, 0x21, 2, 2), 131585);
  EXPECT_EQ(ExtendedVerifyMode(kVG19, 0xFF, 15, 31), 22 + 15 * 256 + 31 * 65536);
  const struct {
    uint32_t status;
    int32_t offset;
  } offsets[] = {{0, 0}, {1, 150}, {5, 150}, {6, 50}, {7, 100}, {15, 150}};
  for (const auto& o : offsets) EXPECT_EQ(StatusOffset(o.status), o.offset) << o.status;
}

TEST(ManipulationTables, EntriesAndTheirEnd) {
  const struct {
    const char* name;
    ManipulationTable table;
    size_t size;
  } tables[] = {{"T16", kT16, 16}, {"T20", kT20, 20}, {"T24", kT24, 24}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    ASSERT_EQ(t.table.size(), t.size);
    EXPECT_EQ(ManipulationEntry(t.table, 0), 0);
    EXPECT_EQ(ManipulationEntry(t.table, 1), 3);
    EXPECT_EQ(ManipulationEntry(t.table, 15), 13);
    EXPECT_EQ(ManipulationEntry(t.table, static_cast<uint32_t>(t.size)), 255);
    EXPECT_EQ(ManipulationEntry(t.table, 255), 255);
  }
  EXPECT_EQ(ManipulationEntry(kT20, 19), 17);
  EXPECT_EQ(ManipulationEntry(kT24, 21), 19);
  // A stored 0 inside T24, unlike the 255 given from index 24 on.
  EXPECT_EQ(ManipulationEntry(kT24, 23), 0);
}

TEST(ManipulationTables, BackupOverride) {
  const struct {
    uint32_t raw;
    bool family8;
    int32_t backup;
  } cases[] = {{7, false, 10}, {11, false, 10}, {8, false, 13}, {12, false, 13}, {32, false, 4},
               {33, false, 4}, {32, true, 14},  {33, true, 14}, {9, true, 4},    {0, false, 4}};
  // Codes 32 and 33 give 14 only with the family 8 flag; raw 9 and 0 keep the 4 passed in.
  for (const auto& c : cases) {
    EXPECT_EQ(OverriddenBackupNumber(c.raw, 4, c.family8), c.backup) << c.raw << " " << c.family8;
  }
}

}  // namespace
}  // namespace tolva::logs
