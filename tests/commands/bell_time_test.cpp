// The bell table in its five wire variants: which family uses which, how the
// host's field arrays map to wire records, and what a write checks.
#include <tolva.h>

#include "commands/admin_fixture.h"
#include "commands/bell_table.h"

namespace tolva::testing_admin {
namespace {

// Runs one read or write of the bell table at a time. Both helpers reset the fake first, so after
// either of them the trace holds that one export call and a test can compare it whole.
class BellTimeTest : public AdminTest {
 protected:
  // Reads the table with the wire bytes given; returns the host table.
  std::vector<uint8_t> Read(const std::vector<uint8_t>& wire, uint32_t reply_value,
                            int32_t* parameter, size_t host_size) {
    fake::Reset();
    // The table is scripted along with the reply that follows it: a read takes the data phase
    // first and learns only afterwards whether the terminal accepted.
    fake::Data(kFakeReceiveData, wire);
    fake::Reply(1, reply_value);
    std::vector<uint8_t> host(host_size + 8, 0xCC);  // past the table: must stay 0xCC
    EXPECT_EQ(_GetBellTime(kMachine, parameter, host.data()), 1);
    for (size_t i = host_size; i < host.size(); ++i) EXPECT_EQ(host[i], 0xCC) << i;
    host.resize(host_size);
    return host;
  }

  // Writes the table; the wire bytes sent, or nothing when refused before
  // any call.
  std::vector<uint8_t> Write(int32_t parameter, std::vector<uint8_t> host) {
    fake::Reset();
    fake::Reply(1, 0);
    // A refusal must come from the argument check: error 4 and an empty trace. The reply queued
    // above is then left over, and the next reset drops it.
    if (_SetBellTime(kMachine, parameter, host.data()) == 0) {
      EXPECT_EQ(Error(), 4);
      EXPECT_TRUE(fake::Trace().empty());
      return {};
    }
    EXPECT_EQ(Error(), 0);
    // Entry 2 of the trace is the data phase, after the selection (0) and the command (1). A table
    // that was sent is never empty, so callers can take an empty result as a refusal.
    return fake::SentData(2);
  }
};

// wire_bytes is the record count times four: 32 is 8 records, 40 is 10, 48 is 12 and 96 is 24.
struct FamilyCase {
  int32_t type, version, line;
  uint32_t wire_bytes;
};

// Type 3 changes from 48 to 96 bytes between versions 0x105 and 0x106. Types 4, 5 and 6 read 40
// bytes on either line, but the line decides how many of the ten records count, which the size
// alone does not show.
TEST_F(BellTimeTest, EachFamilyReadsItsVariantsSize) {
  const FamilyCase cases[] = {
      {0, 0, 0, 48},  {2, 0x300, 0, 48},  {7, 0, 0, 48},     {9, 0, 1, 48},     {12, 0, 0, 48},
      {1, 0, 1, 32},  {4, 0, 0, 40},      {5, 0, 0, 40},     {6, 0, 0, 40},     {4, 0, 1, 40},
      {6, 0, 1, 40},  {3, 0x105, 0, 48},  {3, 0x106, 0, 96}, {3, 0x106, 1, 96}, {8, 0, 0, 96},
      {10, 0, 0, 96}, {10, 0x999, 0, 96}, {11, 0, 1, 96},
  };
  for (const FamilyCase& c : cases) {
    SetFamily(c.type, c.version, c.line);
    int32_t parameter = 0;
    // 96 bytes hold the largest host table, 24 records of three fields or 72 bytes, so one size
    // serves every family.
    Read({}, 1, &parameter, 96);
    EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x120, 0, 0, 5000)",
                              "receive_data(" + std::to_string(c.wire_bytes) + ", 5000)",
                              "receive_reply(5000)"}))
        << c.type << " " << c.version << " " << c.line;
  }
}

TEST_F(BellTimeTest, BaselineReadSpreadsRecordsIntoFieldArrays) {
  SetFamily(0);
  int32_t parameter = 0;
  std::vector<std::array<uint8_t, 4>> records(12, {0, 0, 0, 0});
  // The fourth wire byte has no place in the host table, so 48 wire bytes become 36. Record 11
  // ends up at index 11 for its flag, 12 + 11 for its hour and 24 + 11 for its minute.
  records[0] = {1, 8, 30, 0};
  records[1] = {0, 12, 0, 0};
  records[11] = {1, 23, 59, 0};
  const std::vector<uint8_t> host = Read(Wire(records), 5, &parameter, 36);
  EXPECT_EQ(parameter, 5);
  EXPECT_EQ(host, Host({{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                        {8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 23},
                        {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 59}}));
}

TEST_F(BellTimeTest, FourFieldReadKeepsEveryByte) {
  SetFamily(1);
  int32_t parameter = 0;
  std::vector<std::array<uint8_t, 4>> records(8, {0, 0, 0, 0});
  records[0] = {1, 2, 3, 4};
  records[7] = {5, 6, 7, 8};
  // Here all four bytes have an array of their own: byte f of record r goes to host[8 * f + r], so
  // both layouts are 32 bytes. The reply value 99 comes back as it is, although there are only 8
  // records.
  EXPECT_EQ(Read(Wire(records), 99, &parameter, 32), Host({{1, 0, 0, 0, 0, 0, 0, 5},
                                                           {2, 0, 0, 0, 0, 0, 0, 6},
                                                           {3, 0, 0, 0, 0, 0, 0, 7},
                                                           {4, 0, 0, 0, 0, 0, 0, 8}}));
  EXPECT_EQ(parameter, 99);
}

TEST_F(BellTimeTest, TenOfTwelveReadsTheLastTwoAsZero) {
  SetFamily(5, 0, 0);
  int32_t parameter = 0;
  std::vector<std::array<uint8_t, 4>> records(10, {1, 7, 15, 0});
  records[9] = {1, 9, 45, 0};
  // Ten wire records fill arrays of twelve. The helper starts the buffer at 0xCC, so the zeros at
  // the end of each array must have been written by the read.
  EXPECT_EQ(Read(Wire(records), 12, &parameter, 36),
            Host({{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
                  {7, 7, 7, 7, 7, 7, 7, 7, 7, 9, 0, 0},
                  {15, 15, 15, 15, 15, 15, 15, 15, 15, 45, 0, 0}}));
  EXPECT_EQ(parameter, 12);
}

TEST_F(BellTimeTest, EightOfTenReadsEightAndCapsTheParameter) {
  SetFamily(4, 0, 1);
  int32_t parameter = 0;
  std::vector<std::array<uint8_t, 4>> records(10, {1, 6, 0, 0xEE});
  records[8] = {9, 9, 9, 9};  // unused by the terminal
  // The host arrays are eight long, so 24 bytes in all: the two spare records and the fourth byte
  // 0xEE must not show up.
  EXPECT_EQ(Read(Wire(records), 12, &parameter, 24),
            Host({{1, 1, 1, 1, 1, 1, 1, 1}, {6, 6, 6, 6, 6, 6, 6, 6}, {0, 0, 0, 0, 0, 0, 0, 0}}));
  // The reply value 12 is cut to the 8 records the host table has; 7 below passes unchanged.
  EXPECT_EQ(parameter, 8);
  Read(Wire(records), 7, &parameter, 24);
  EXPECT_EQ(parameter, 7);
  Read(Wire(records), 0xFFFFFFFF, &parameter, 24);  // unsigned: -1 is above 8
  EXPECT_EQ(parameter, 8);
}

TEST_F(BellTimeTest, WideVariantReadsTwentyFour) {
  SetFamily(10);
  int32_t parameter = 0;
  std::vector<std::array<uint8_t, 4>> records(24, {0, 0, 0, 0});
  records[23] = {1, 22, 10, 0};
  const std::vector<uint8_t> host = Read(Wire(records), 30, &parameter, 72);
  // The arrays start at 0, 24 and 48, so the last record is found at offset 23 in each.
  EXPECT_EQ(host[23], 1);
  EXPECT_EQ(host[24 + 23], 22);
  EXPECT_EQ(host[48 + 23], 10);
  // No cap on this variant: 30 is delivered although the table has 24 records.
  EXPECT_EQ(parameter, 30);
}

// The data phase has already arrived when the reply refuses, so the read must hold the wire bytes
// back and fill the host table only after an accepted reply.
TEST_F(BellTimeTest, ARefusedReadLeavesTheTableAlone) {
  fake::Data(kFakeReceiveData, std::vector<uint8_t>(48, 1));
  fake::Reply(0, 3);
  int32_t parameter = 0;
  std::vector<uint8_t> host(36, 0xCC);
  EXPECT_EQ(_GetBellTime(kMachine, &parameter, host.data()), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(host, std::vector<uint8_t>(36, 0xCC));
}

TEST_F(BellTimeTest, NullArgumentsSendNothing) {
  int32_t parameter = 0;
  uint8_t host[96] = {};
  EXPECT_EQ(_GetBellTime(kMachine, nullptr, host), 0);
  EXPECT_EQ(_GetBellTime(kMachine, &parameter, nullptr), 0);
  EXPECT_EQ(_SetBellTime(kMachine, 0, nullptr), 0);
  // Checked once, after the third call, so the code speaks for the write; the empty trace speaks
  // for all three calls.
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(fake::Trace().empty());
}

// Host tables of n records with one active bell at each time given.
std::vector<uint8_t> Bells(size_t n, std::initializer_list<std::array<uint8_t, 3>> bells) {
  std::vector<uint8_t> host(3 * n, 0);
  size_t j = 0;
  for (const auto& b : bells) {
    // The first number of a bell is its flag, so 0 gives an inactive bell with a time. With n =
    // 12, the second bell {0, 23, 59} goes to indexes 1, 13 and 25. There must be no more than n
    // bells, or a flag would land among the hours.
    host[j] = b[0];
    host[n + j] = b[1];
    host[2 * n + j] = b[2];
    ++j;
  }
  return host;
}

TEST_F(BellTimeTest, BaselineWriteChecksEveryRecord) {
  SetFamily(0);
  std::vector<std::array<uint8_t, 4>> records(12, {0, 0, 0, 0});
  records[0] = {1, 8, 30, 0};
  records[1] = {0, 23, 59, 0};
  EXPECT_EQ(Write(12, Bells(12, {{1, 8, 30}, {0, 23, 59}})), Wire(records));
  EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x121, 12, 0, 5000)", "send_data(48)",
                            "receive_reply(5000)"}));
  // The parameter may be 0 to 12 on this variant: 12 was sent above, 13 and -1 are refused.
  EXPECT_TRUE(Write(13, Bells(12, {})).empty());
  EXPECT_TRUE(Write(-1, Bells(12, {})).empty());
  EXPECT_TRUE(Write(0, Bells(12, {{0, 24, 0}})).empty());  // inactive records count too
  EXPECT_TRUE(Write(0, Bells(12, {{1, 0, 60}})).empty());
  std::vector<uint8_t> last = Bells(12, {});
  // Index 12 + 11 is the hour of the last record, so the check has to reach the end of the table.
  last[12 + 11] = 24;
  EXPECT_TRUE(Write(0, last).empty());
  EXPECT_FALSE(Write(0, Bells(12, {{1, 8, 0}, {1, 8, 0}})).empty());  // no spacing rule
}

TEST_F(BellTimeTest, FourFieldWriteTakesAnything) {
  SetFamily(1);
  // 99 and 200 would fail as hour and minute on the baseline variant; here they must reach the
  // wire unchanged.
  const std::vector<uint8_t> host = Host({{1, 0, 0, 0, 0, 0, 0, 5},
                                          {99, 0, 0, 0, 0, 0, 0, 6},
                                          {200, 0, 0, 0, 0, 0, 0, 7},
                                          {4, 0, 0, 0, 0, 0, 0, 8}});
  std::vector<std::array<uint8_t, 4>> records(8, {0, 0, 0, 0});
  records[0] = {1, 99, 200, 4};
  records[7] = {5, 6, 7, 8};
  EXPECT_EQ(Write(0x12345, host), Wire(records));
  EXPECT_EQ(fake::Trace()[1], "send_command(0x121, 9029, 0, 5000)");  // the low 16 bits
}

TEST_F(BellTimeTest, TenOfTwelveWriteSendsAndChecksTen) {
  SetFamily(6, 0, 0);
  std::vector<uint8_t> host = Bells(12, {{1, 7, 0}});
  host[12 + 10] = 99;  // record 10 is neither sent nor checked
  // The flag of record 11, which is not sent either: the expected wire table has ten records and
  // shows no trace of it.
  host[11] = 1;
  std::vector<std::array<uint8_t, 4>> records(10, {0, 0, 0, 0});
  records[0] = {1, 7, 0, 0};
  EXPECT_EQ(Write(12, host), Wire(records));
  // Record 9 is the last one sent, so its hour is still checked.
  host[12 + 9] = 24;
  EXPECT_TRUE(Write(12, host).empty());
  // The parameter's limit follows the host's twelve records and not the ten sent: 12 passed above
  // and 13 fails.
  EXPECT_TRUE(Write(13, Bells(12, {})).empty());
}

TEST_F(BellTimeTest, EightOfTenWriteZeroesTheUnusedRecords) {
  SetFamily(5, 0, 1);
  // Hour 30 and minute 70 go out as they are. The host table has eight records, so records 8 and 9
  // on the wire have no source and must be zero.
  const std::vector<uint8_t> host = Bells(8, {{1, 30, 70}, {2, 6, 0}});  // hours not checked
  std::vector<std::array<uint8_t, 4>> records(10, {0, 0, 0, 0});
  records[0] = {1, 30, 70, 0};
  records[1] = {2, 6, 0, 0};
  EXPECT_EQ(Write(8, host), Wire(records));
  EXPECT_TRUE(Write(9, host).empty());
}

// valid tells whether the write is sent; a false row must be refused before any call.
struct SpacingCase {
  int32_t parameter;
  std::vector<uint8_t> host;
  bool valid;
};

TEST_F(BellTimeTest, WideWriteKeepsActiveBellsApart) {
  SetFamily(3, 0x106);
  // Two active bells must lie at least W seconds apart. The W values below all fit parameter * 4 /
  // 5 + 1 in whole numbers: 74 gives 59 + 1 = 60, which a gap of one minute just meets, and 75
  // gives 60 + 1 = 61, which it misses. Neither the order of the bells nor other records between
  // them matter, and inactive bells are left out, though their hour must still be valid.
  const SpacingCase cases[] = {
      {10, Bells(24, {{1, 8, 0}, {1, 8, 0}}), false},  // W = 9 s
      {10, Bells(24, {{1, 8, 0}, {1, 8, 1}}), true},
      {10, Bells(24, {{1, 8, 0}, {0, 8, 0}}), true},    // an inactive duplicate
      {0, Bells(24, {{1, 8, 0}, {1, 8, 0}}), false},    // W = 1 s
      {74, Bells(24, {{1, 8, 1}, {1, 8, 0}}), true},    // W = 60 s
      {75, Bells(24, {{1, 8, 1}, {1, 8, 0}}), false},   // W = 61 s
      {255, Bells(24, {{1, 8, 0}, {1, 8, 3}}), false},  // W = 205 s
      {255, Bells(24, {{1, 8, 0}, {1, 8, 4}}), true},
      {255, Bells(24, {{1, 8, 0}, {0, 0, 0}, {7, 23, 59}, {1, 8, 3}}), false},
      {256, Bells(24, {}), false},
      {0, Bells(24, {{0, 24, 0}}), false},
      {0, Bells(24, {{1, 23, 59}, {1, 0, 0}}), true},
  };
  for (const SpacingCase& c : cases) {
    EXPECT_EQ(!Write(c.parameter, c.host).empty(), c.valid) << c.parameter;
  }
  std::vector<std::array<uint8_t, 4>> records(24, {0, 0, 0, 0});
  records[0] = {1, 8, 0, 0};
  records[1] = {3, 9, 0, 0};
  EXPECT_EQ(Write(255, Bells(24, {{1, 8, 0}, {3, 9, 0}})), Wire(records));
  EXPECT_EQ(fake::Trace()[2], "send_data(96)");
  // The older version sends 12 records as the baseline does, but keeps the wide variant's rules:
  // the parameter may be 255, and bells at the same time are refused, since parameter 1 still
  // gives W = 0 + 1 second.
  SetFamily(3, 0x105);
  records.resize(12);
  EXPECT_EQ(Write(255, Bells(12, {{1, 8, 0}, {3, 9, 0}})), Wire(records));
  EXPECT_TRUE(Write(1, Bells(12, {{1, 8, 0}, {1, 8, 0}})).empty());
}

}  // namespace
}  // namespace tolva::testing_admin
