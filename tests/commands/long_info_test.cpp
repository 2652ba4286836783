// The long settings through the exports: command codes by family, block
// sizes, the host array layouts and every check of a write.
#include <tolva.h>

#include <functional>

#include "commands/admin_fixture.h"
#include "commands/host_clock.h"

namespace tolva::testing_admin {
namespace {

// Checks how long settings travel between the caller's integer arrays and the terminal's packed
// blocks. Read scripts a block and returns the array the export fills from it; Write passes an
// array and returns the block sent, or nothing when the export refuses it before any transport
// call. SetFamily picks the device type and version, which decide the command codes, the layout of
// period tables and whether periods must be in order. The year here feeds the host clock used for
// leap day checks; tests change it, and SetUp puts it back to 2024.
int32_t g_host_year = 2024;

class LongInfoTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    g_host_year = 2024;
    SetHostClockSource(
        []() -> std::optional<HostDateTime> { return HostDateTime{g_host_year, 6, 1, 12, 0, 0}; });
  }
  void TearDown() override {
    SetHostClockSource(nullptr);
    AdminTest::TearDown();
  }

  // Reads kind with the block given; the host array of `count` integers (the
  // rest of a larger buffer must stay untouched).
  std::vector<int32_t> Read(int32_t kind, const std::vector<uint8_t>& block, size_t count) {
    fake::Reset();
    fake::Reply(1, 0);
    fake::Data(kFakeReceiveBlock, block);
    // Four integers more than expected are filled with -7, so a layout that writes too much is
    // noticed below.
    std::vector<int32_t> host(count + 4, -7);
    EXPECT_EQ(_GetDeviceLongInfo(kMachine, kind, host.data()), 1);
    EXPECT_EQ(Error(), 0);
    for (size_t i = count; i < host.size(); ++i) EXPECT_EQ(host[i], -7) << "past the array";
    host.resize(count);
    return host;
  }

  // Writes kind; the block sent, or empty when refused before any call.
  std::vector<uint8_t> Write(int32_t kind, std::vector<int32_t> host) {
    fake::Reset();
    // A write gets two replies, one to the command and one after the block.
    fake::Reply(1, 0);
    fake::Reply(1, 0);
    if (_SetDeviceLongInfo(kMachine, kind, host.data()) == 0) {
      EXPECT_EQ(Error(), 4);
      EXPECT_TRUE(fake::Trace().empty());
      return {};
    }
    EXPECT_EQ(Error(), 0);
    return fake::SentData(3);
  }
};

struct SizeCase {
  int32_t kind;
  uint32_t block_bytes;
  size_t host_integers;  // on families with four-field period tables
};

// Kind 3 has 400 words of 32 bits, unpacked to 4 integers each. Kinds 4 and 5 have 10 such words
// of 5 integers, kind 6 has 256 words of 16 bits and 3 integers, and kind 7 has 10 bytes of 5
// flags.
constexpr SizeCase kSizes[] = {{1, 4, 4},   {2, 4, 4},     {3, 1600, 1600}, {4, 40, 50},
                               {5, 40, 50}, {6, 512, 768}, {7, 10, 50}};

TEST_F(LongInfoTest, EachKindReadsItsBlock) {
  // Type 1 has command codes of its own, while types 0 and 3 share the others. The kind travels as
  // the sub code.
  for (const int32_t type : {0, 1, 3}) {
    SetFamily(type);
    const char* code = type == 1 ? "0x201" : "0x122";
    for (const SizeCase& c : kSizes) {
      Read(c.kind, {}, c.host_integers);
      EXPECT_EQ(Calls(), Lines({"select(7)",
                                std::string("send_command(") + code + ", " +
                                    std::to_string(c.kind) + ", 0, 5000)",
                                "receive_reply(5000)",
                                "receive_block(" + std::to_string(c.block_bytes) + ", 5000)"}));
    }
  }
}

TEST_F(LongInfoTest, EachKindWritesItsBlock) {
  for (const int32_t type : {0, 1}) {
    SetFamily(type);
    const char* code = type == 1 ? "0x202" : "0x123";
    for (const SizeCase& c : kSizes) {
      // The array has room for the largest layout, 400 periods of 5 fields. Zeros pass for kinds 3
      // to 7, but kinds 1 and 2 refuse a month or day of 0.
      std::vector<int32_t> host(2000, 0);
      host[0] = host[1] = 1;  // a valid date for kinds 1 and 2
      EXPECT_EQ(Write(c.kind, host).size(), c.block_bytes) << c.kind;
      EXPECT_EQ(
          Calls(),
          Lines({"select(7)",
                 std::string("send_command(") + code + ", " + std::to_string(c.kind) + ", 0, 5000)",
                 "receive_reply(5000)", "send_block(" + std::to_string(c.block_bytes) + ")",
                 "receive_reply(5000)"}));
    }
  }
}

TEST_F(LongInfoTest, KindsOutsideOneToSevenAndNullDataSendNothing) {
  int32_t host[2000] = {};
  for (const int32_t kind : {0, 8, -1}) {
    EXPECT_EQ(_GetDeviceLongInfo(kMachine, kind, host), 0) << kind;
    EXPECT_EQ(Error(), 4);
    EXPECT_EQ(_SetDeviceLongInfo(kMachine, kind, host), 0) << kind;
    EXPECT_EQ(Error(), 4);
  }
  EXPECT_EQ(_GetDeviceLongInfo(kMachine, 7, nullptr), 0);
  EXPECT_EQ(_SetDeviceLongInfo(kMachine, 7, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(LongInfoTest, ARefusedReadLeavesTheArrayAlone) {
  fake::Reply(0, 0);
  int32_t host[4] = {9, 9, 9, 9};
  EXPECT_EQ(_GetDeviceLongInfo(kMachine, 1, host), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(host[0], 9);
  EXPECT_EQ(fake::Trace().size(), 3u);  // no block asked for
}

TEST_F(LongInfoTest, ARefusedBlockIsNotDone) {
  fake::Reply(1, 0);
  // The command is accepted but the block is not, so all five calls are made and the export still
  // fails.
  fake::Reply(0, 0);
  int32_t host[50] = {};
  EXPECT_EQ(_SetDeviceLongInfo(kMachine, 7, host), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(fake::Trace().size(), 5u);
}

// ---- Kinds 1 and 2 ------------------------------------------------------------

TEST_F(LongInfoTest, DatesReadWithoutTheYear) {
  // 2000-03-15 10:20: 74 days, 10 hours, 20 minutes = 6430800 s.
  EXPECT_EQ(Read(1, {0x50, 0x20, 0x62, 0x00}, 4), (std::vector<int32_t>{3, 15, 10, 20}));
  // A count of 0 is the start of 2000-01-01, so month and day come back as 1.
  EXPECT_EQ(Read(2, {0x00, 0x00, 0x00, 0x00}, 4), (std::vector<int32_t>{1, 1, 0, 0}));
}

struct DateCase {
  int32_t host_year;
  std::vector<int32_t> host;   // month, day, hour, minute
  std::vector<uint8_t> block;  // empty: refused
};

// The date is checked against the host's year but counted from 2000. On a 2023 host, 1 March
// becomes 31 + 29 = 60 days, which is 5184000 s or 0x4F1A00.
TEST_F(LongInfoTest, DatesWriteAsTimesOfTheYear2000) {
  const DateCase cases[] = {
      {2024, {2, 29, 0, 0}, {0x80, 0xC8, 0x4D, 0x00}},    // 59 days
      {2023, {2, 29, 0, 0}, {}},                          // not a leap year on the host
      {2100, {2, 29, 0, 0}, {}},                          // nor is 2100
      {2000, {2, 29, 23, 59}, {0xC4, 0x19, 0x4F, 0x00}},  // 59 days 23:59
      {2023, {3, 1, 0, 0}, {0x00, 0x1A, 0x4F, 0x00}},     // counts the leap day of 2000
      {2023, {3, 15, 10, 20}, {0x50, 0x20, 0x62, 0x00}},
      {2023, {0, 1, 0, 0}, {}},
      {2023, {13, 1, 0, 0}, {}},
      {2023, {4, 31, 0, 0}, {}},
      {2023, {1, 0, 0, 0}, {}},
      {2023, {1, 1, 24, 0}, {}},
      {2023, {1, 1, 0, 60}, {}},
      {2023, {1, 1, -1, 0}, {}},
  };
  for (const DateCase& c : cases) {
    g_host_year = c.host_year;
    for (const int32_t kind : {1, 2}) {
      EXPECT_EQ(Write(kind, c.host), c.block)
          << c.host_year << " " << c.host[0] << "-" << c.host[1] << " kind " << kind;
    }
  }
}

// ---- Kind 3 ---------------------------------------------------------------------

std::vector<int32_t> PeriodTable(size_t fields) { return std::vector<int32_t>(400 * fields, 0); }

TEST_F(LongInfoTest, PeriodTableReadsFourOrFiveFields) {
  std::vector<uint8_t> block(1600, 0);
  // Bit 0 is set, the extra value starts at bit 1, the start hour at bit 10, its minute at bit 15,
  // the end hour at bit 21 and its minute at bit 26. Here 1 + (3 << 1) + (8 << 10) + (17 << 21) +
  // (30 << 26) = 0x7A202007.
  const std::vector<uint8_t> word0 = Le32({0x7A202007});   // 08:00-17:30, extra 3
  const std::vector<uint8_t> word80 = Le32({0xB647A409});  // 09:15-18:45, extra 4
  std::copy(word0.begin(), word0.end(), block.begin());
  // Entry 80 opens group 10, as groups count from 0 and have 8 entries. Its word starts at byte
  // 320, and its fields at host integer 320 with four per entry or 400 with five.
  std::copy(word80.begin(), word80.end(), block.begin() + 4 * 80);

  SetFamily(0);
  std::vector<int32_t> host = Read(3, block, 1600);
  EXPECT_EQ(std::vector<int32_t>(host.begin(), host.begin() + 4),
            (std::vector<int32_t>{8, 0, 17, 30}));
  EXPECT_EQ(std::vector<int32_t>(host.begin() + 320, host.begin() + 324),
            (std::vector<int32_t>{9, 15, 18, 45}));

  struct FiveField {
    int32_t type, version;
  };
  // Type 8 has the fifth field even at version 0; types 3 and 4 have it at 0x105 but not at 0x104.
  for (const FiveField f : {FiveField{8, 0}, FiveField{3, 0x105}, FiveField{4, 0x105}}) {
    SetFamily(f.type, f.version);
    host = Read(3, block, 2000);
    EXPECT_EQ(std::vector<int32_t>(host.begin(), host.begin() + 5),
              (std::vector<int32_t>{8, 0, 17, 30, 3}))
        << f.type;
    // Group 10 onwards carries no extra value.
    EXPECT_EQ(std::vector<int32_t>(host.begin() + 400, host.begin() + 405),
              (std::vector<int32_t>{9, 15, 18, 45, 0}))
        << f.type;
  }
  SetFamily(3, 0x104);  // four fields up to this version
  Read(3, block, 1600);
}

struct PeriodCase {
  int32_t type, version;
  size_t entry;
  std::vector<int32_t> fields;
  bool valid;
};

TEST_F(LongInfoTest, PeriodTableChecks) {
  // Types 3, 4 and 8 want the start before the end, unless either is 0. An hour has 5 bits and a
  // minute 6, so 32 or 64 would be cut to 0 when packed; the range check has to see the full
  // integer.
  const PeriodCase cases[] = {
      {3, 0, 0, {8, 0, 8, 0}, false},  // equal ends
      {3, 0, 0, {0, 0, 8, 0}, true},   // a start of 0 is not compared
      {3, 0, 0, {8, 0, 0, 0}, true},   // nor an end of 0
      {3, 0, 0, {9, 0, 8, 0}, false},
      {4, 0, 399, {9, 0, 8, 0}, false},
      {8, 0, 5, {9, 0, 8, 0, 0}, false},
      {0, 0, 0, {9, 0, 8, 0}, true},  // other families do not order periods
      {5, 0, 0, {9, 0, 8, 0}, true},
      {0, 0, 0, {24, 0, 0, 0}, false},
      {0, 0, 0, {0, 60, 0, 0}, false},
      {0, 0, 0, {0, 0, 24, 0}, false},
      {0, 0, 399, {0, 0, 0, 60}, false},
      {0, 0, 0, {32, 0, 0, 0}, false},  // not taken as hour 0
      {0, 0, 0, {0, 64, 0, 0}, false},  // not taken as minute 0
      {0, 0, 0, {-1, 0, 0, 0}, false},
      {0, 0, 0, {23, 59, 23, 59}, true},
      {8, 0, 0, {8, 0, 9, 0, 15}, true},
      {8, 0, 79, {8, 0, 9, 0, 16}, false},
      {8, 0, 80, {8, 0, 9, 0, 99}, true},  // group 10: the extra value is ignored
      {4, 0x105, 0, {8, 0, 9, 0, 16}, false},
      {3, 0x104, 0, {8, 0, 9, 0}, true},
  };
  for (const PeriodCase& c : cases) {
    SetFamily(c.type, c.version);
    // This shortcut fits the cases above, where type 4 is the one given a version above 0x104. A
    // case pairing such a version with a type outside 3, 4 and 8 would need the type checked here
    // too.
    const bool five = c.type == 8 || c.version > 0x104;
    std::vector<int32_t> host = PeriodTable(five ? 5 : 4);
    for (size_t k = 0; k < c.fields.size(); ++k) host[c.entry * (five ? 5 : 4) + k] = c.fields[k];
    EXPECT_EQ(!Write(3, host).empty(), c.valid) << c.type << " entry " << c.entry;
  }
}

TEST_F(LongInfoTest, PeriodTableWritesItsWords) {
  SetFamily(8);
  std::vector<int32_t> host = PeriodTable(5);
  const std::vector<int32_t> first{8, 0, 17, 30, 3};
  const std::vector<int32_t> group10{9, 15, 18, 45, 4};
  std::copy(first.begin(), first.end(), host.begin());
  std::copy(group10.begin(), group10.end(), host.begin() + 5 * 80);
  const std::vector<uint8_t> block = Write(3, host);
  // Stops the test on a wrong size, as the slices below would otherwise reach outside the vector.
  ASSERT_EQ(block.size(), 1600u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8), Le32({0x7A202007, 1}));
  // 09:15-18:45 without its extra value: bits 1-9 stay 0.
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 320, block.begin() + 324), Le32({0xB647A401}));
  // Bit 0 is set in empty entries as well, so the last of the 400 words is 1 and not 0.
  EXPECT_EQ(std::vector<uint8_t>(block.end() - 4, block.end()), Le32({1}));

  SetFamily(0);
  host = PeriodTable(4);
  host[0] = 8;
  host[2] = 17;
  host[3] = 30;
  const std::vector<uint8_t> four = Write(3, host);
  EXPECT_EQ(std::vector<uint8_t>(four.begin(), four.begin() + 4), Le32({0x7A202001}));
}

// ---- Kinds 4 and 5 ------------------------------------------------------------

TEST_F(LongInfoTest, ExtraPeriodsPutTheExtraValueFirst) {
  std::vector<uint8_t> block(40, 0);
  const std::vector<uint8_t> word9 = Le32({0xB647A409});
  // Word 9 is the last of ten, at byte 9 * 4 = 36 and host integer 9 * 5 = 45.
  std::copy(word9.begin(), word9.end(), block.begin() + 36);
  for (const int32_t kind : {4, 5}) {
    const std::vector<int32_t> host = Read(kind, block, 50);
    EXPECT_EQ(std::vector<int32_t>(host.begin() + 45, host.end()),
              (std::vector<int32_t>{4, 9, 15, 18, 45}));
    EXPECT_EQ(std::vector<int32_t>(host.begin(), host.begin() + 5),
              (std::vector<int32_t>{0, 0, 0, 0, 0}));
    std::vector<int32_t> entries(50, 0);
    // Sending back what was read must give the same word. The zero entries before it go out as 1,
    // because a write sets bit 0.
    std::copy(host.begin() + 45, host.end(), entries.begin() + 45);
    const std::vector<uint8_t> sent = Write(kind, entries);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 36, sent.end()), word9);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 4), Le32({1}));
  }
}

struct ExtraCase {
  int32_t type, kind;
  std::vector<int32_t> entry;  // extra, start h, start m, end h, end m
  bool valid;
};

TEST_F(LongInfoTest, ExtraPeriodChecks) {
  // The extra value may reach 4 for kind 4 and 5 for kind 5. Kind 5 compares start and end on
  // types 3 and 4 but not on 0 or 8, and unlike kind 3 it lets equal ends pass. A start or end of
  // 0 again skips the comparison.
  const ExtraCase cases[] = {
      {0, 4, {4, 0, 0, 0, 0}, true},   {0, 4, {5, 0, 0, 0, 0}, false},
      {0, 5, {5, 0, 0, 0, 0}, true},   {0, 5, {6, 0, 0, 0, 0}, false},
      {0, 4, {-1, 0, 0, 0, 0}, false}, {0, 4, {0, 24, 0, 0, 0}, false},
      {0, 5, {0, 0, 60, 0, 0}, false}, {0, 5, {0, 0, 0, 24, 0}, false},
      {0, 4, {0, 0, 0, 0, 60}, false}, {4, 5, {0, 8, 0, 8, 0}, true},  // equal passes
      {4, 5, {0, 9, 0, 8, 0}, false},  {3, 5, {0, 9, 0, 8, 0}, false},
      {3, 5, {0, 9, 0, 0, 0}, true},   {3, 5, {0, 0, 0, 8, 0}, true},
      {8, 5, {0, 9, 0, 8, 0}, true},   {3, 4, {0, 9, 0, 8, 0}, true},
      {0, 5, {0, 9, 0, 8, 0}, true},
  };
  for (const ExtraCase& c : cases) {
    SetFamily(c.type);
    for (const size_t entry : {size_t{0}, size_t{9}}) {
      std::vector<int32_t> host(50, 0);
      std::copy(c.entry.begin(), c.entry.end(), host.begin() + 5 * entry);
      EXPECT_EQ(!Write(c.kind, host).empty(), c.valid)
          << "type " << c.type << " kind " << c.kind << " entry " << entry;
    }
  }
}

// ---- Kind 6 ----------------------------------------------------------------------

TEST_F(LongInfoTest, CalendarDaysRead) {
  std::vector<uint8_t> block(512, 0);
  // In these little-endian 16-bit words the month starts at bit 2, the day at bit 6 and the value
  // at bit 11: (12 << 2) + (25 << 6) + (3 << 11) = 0x1E70.
  block[0] = 0x70;  // 12-25, value 3
  block[1] = 0x1E;
  block[510] = 0x48;  // 02-29, value 0
  block[511] = 0x07;
  const std::vector<int32_t> host = Read(6, block, 768);
  EXPECT_EQ(std::vector<int32_t>(host.begin(), host.begin() + 3),
            (std::vector<int32_t>{12, 25, 3}));
  EXPECT_EQ(std::vector<int32_t>(host.end() - 3, host.end()), (std::vector<int32_t>{2, 29, 0}));
}

struct DayCase {
  int32_t host_year;
  std::vector<int32_t> entry;  // month, day, value
  std::vector<uint8_t> word;   // empty: refused
};

TEST_F(LongInfoTest, CalendarDaysWriteAndCheck) {
  // A month or day of 0 empties the date: the other part is not held to its range and both go out
  // as 0. The value is still checked against 0 to 7 and kept, so {0, 31, 7} becomes 7 << 11 =
  // 0x3800.
  const DayCase cases[] = {
      {2023, {12, 25, 3}, {0x70, 0x1E}},
      {2023, {0, 31, 7}, {0x00, 0x38}},  // sent empty
      {2023, {13, 0, 7}, {0x00, 0x38}},
      {2023, {13, 1, 0}, {}},
      {2023, {4, 31, 0}, {}},
      {2023, {1, 31, 8}, {}},
      {2023, {0, 0, 8}, {}},
      {2023, {0, 0, -1}, {}},
      {2023, {2, 29, 0}, {}},
      {2024, {2, 29, 0}, {0x48, 0x07}},
      {2023, {-1, 1, 0}, {}},
  };
  for (const DayCase& c : cases) {
    g_host_year = c.host_year;
    // These are the first and the last of the 256 entries, so a check that stops short of the end
    // is noticed.
    for (const size_t entry : {size_t{0}, size_t{255}}) {
      std::vector<int32_t> host(768, 0);
      std::copy(c.entry.begin(), c.entry.end(), host.begin() + 3 * entry);
      const std::vector<uint8_t> block = Write(6, host);
      if (c.word.empty()) {
        EXPECT_TRUE(block.empty()) << c.entry[0] << "-" << c.entry[1] << " " << c.entry[2];
        continue;
      }
      ASSERT_EQ(block.size(), 512u);
      EXPECT_EQ(std::vector<uint8_t>(block.begin() + 2 * entry, block.begin() + 2 * entry + 2),
                c.word)
          << c.entry[0] << "-" << c.entry[1];
    }
  }
}

// ---- Kind 7 ----------------------------------------------------------------------

TEST_F(LongInfoTest, FlagBytes) {
  // Flag n is bit n % 5 of byte n / 5, lowest bit first. The top three bits of a byte are not
  // read: 0xE0 gives five zeros, while 0x10 in byte 3 is flag 19.
  std::vector<uint8_t> block{0x1F, 0x05, 0xE0, 0x10, 0, 0, 0, 0, 0, 0x01};
  const std::vector<int32_t> host = Read(7, block, 50);
  EXPECT_EQ(std::vector<int32_t>(host.begin(), host.begin() + 20),
            (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(host[45], 1);
  std::vector<int32_t> flags(50, 0);
  flags[0] = 1;
  flags[2] = 5;  // any value but 0 sets the bit
  flags[4] = -1;
  // Flag 49 is bit 4 of byte 9, hence the final 0x10.
  flags[49] = 1;
  EXPECT_EQ(Write(7, flags), (std::vector<uint8_t>{0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}));
}

// ---- Duress fingerprints -------------------------------------------------------

TEST_F(LongInfoTest, DuressMarksOneFingerprint) {
  // The backup number sits in the top four bits, above a 28-bit enroll number, and the duress mark
  // is the sub code: (9 << 28) + 1234 = 0x900004D2. The second call uses the largest enroll number
  // that leaves those four bits free. Both calls end up in one trace, as nothing resets it between
  // them.
  fake::Reply(1, 0);
  EXPECT_EQ(_ModifyDuressFP(kMachine, 1234, 9, 1), 1);
  SetFamily(1);
  fake::Reply(1, 0);
  EXPECT_EQ(_ModifyDuressFP(kMachine, 0x0FFFFFFF, 0, 0), 1);
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x124, 1, 0x900004d2, 5000)", "receive_reply(5000)",
                   "select(7)", "send_command(0x203, 0, 0xfffffff, 5000)", "receive_reply(5000)"}));
}

TEST_F(LongInfoTest, DuressChecks) {
  struct Case {
    int32_t enroll_number, backup_number, duress;
    bool valid;
  };
  // With backup number 0, an enroll number of 0x10000000 would be sent exactly like enroll number
  // 0 with backup number 1.
  const Case cases[] = {
      {0, 0, 0, true},
      {99999999, 9, 1, true},
      {1, 10, 0, false},
      {1, -1, 0, false},
      {1, 0, 2, false},
      {1, 0, -1, false},
      {0x10000000, 0, 0, false},  // would spill into the
                                  // backup number's bits
      {-1, 0, 0, false},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(_ModifyDuressFP(kMachine, c.enroll_number, c.backup_number, c.duress), c.valid)
        << c.enroll_number << " " << c.backup_number << " " << c.duress;
    EXPECT_EQ(fake::Trace().empty(), !c.valid);
    if (!c.valid) {
      EXPECT_EQ(Error(), 4);
    }
  }
}

}  // namespace
}  // namespace tolva::testing_admin
