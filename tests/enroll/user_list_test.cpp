// The user-id list: its read in each record form, the records' decoding by
// hand-built bytes, the guard on what a terminal announces, and the sharing
// of the bulk record area with the logs.
#include <gtest/gtest.h>

#include <array>

#include "enroll/enroll_fixture.h"

namespace enroll_test {
namespace {

// A narrow record: enroll number, a spare byte, two attributes, status.
std::vector<uint8_t> Narrow(uint32_t enroll, uint8_t first, uint8_t second, uint8_t status) {
  // The result is 8 bytes. The spare byte is 0xAA, so a decoder that is off by one position
  // returns 170 instead of a plausible zero.
  std::vector<uint8_t> record = Le32(enroll);
  record.insert(record.end(), {0xAA, first, second, status});
  return record;
}

// The 12-byte form: a 32-bit number of its own follows the enroll number and moves the spare byte,
// the attributes and the status back by four.
std::vector<uint8_t> Wide(uint32_t enroll, uint32_t number, uint8_t first, uint8_t second,
                          uint8_t status) {
  std::vector<uint8_t> record = Le32(enroll);
  const std::vector<uint8_t> n = Le32(number);
  record.insert(record.end(), n.begin(), n.end());
  record.insert(record.end(), {0xAA, first, second, status});
  return record;
}

// Puts the records directly behind one another, without count or padding, as one block delivers
// them.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Entry {
  int32_t result;
  std::array<int32_t, 5> p;  // enroll, number, first, second, status
};

// Makes one call and so moves the list's cursor on by one entry when it succeeds. The outputs
// start as kUntouched, which keeps a missing write from passing as a zero.
Entry Get(int32_t machine = kMachine) {
  Entry entry{};
  entry.p.fill(kUntouched);
  auto& p = entry.p;
  entry.result = _GetAllUserID(machine, &p[0], &p[1], &p[2], &p[3], &p[4]);
  return entry;
}

class UserListTest : public EnrollTest {
 protected:
  // A single-reply read of these records.
  static void ScriptList(uint32_t count, const std::vector<uint8_t>& records) {
    // A read has two commands. The first reply gives the total and the second announces the
    // records that follow; both carry the same count here.
    fake::Reply(1, count);
    fake::Reply(1, count);
    fake::Data(kFakeReceiveBlock, records);
  }
};

TEST_F(UserListTest, NarrowReadAndGets) {
  // 70000 does not fit 16 bits, which proves that the whole 32-bit enroll number is decoded. The
  // 0xFF attribute must come back as 255, not as -1.
  ScriptList(2, Join({Narrow(70000, 10, 4, 0x00), Narrow(5, 0xFF, 0, 0x13)}));
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_EQ(Trace(),
            "select(4)\nsend_command(0x112, 0, 0, 5000)\nreceive_reply(5000)\n"
            "send_command(0x112, 1, 0x2, 5000)\nreceive_reply(5000)\n"
            "receive_block(16, 5000)\n");
  fake::Reset();
  Entry first = Get();
  EXPECT_EQ(first.result, 1);
  // A narrow record has no number field, so the second output is the number of the machine that
  // was read.
  EXPECT_EQ(first.p, (std::array<int32_t, 5>{70000, kMachine, 10, 4, 1}));
  EXPECT_EQ(Trace(), "select(4)\n");  // a get sends nothing
  EXPECT_EQ(Get().p, (std::array<int32_t, 5>{5, kMachine, 255, 0, 260}));
  EXPECT_EQ(Get().result, 0);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_EQ(Get().result, 0);  // the cursor stays at the end
  EXPECT_EQ(context_->UserIds.Cursor, 2u);

  // A new read starts again at the first entry.
  ScriptList(1, Narrow(9, 0, 0, 0));
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(Get().p[0], 9);
}

TEST_F(UserListTest, StatusByteMapping) {
  struct Case {
    uint8_t status;
    int32_t value;
  };
  // With bit 0x10 clear the result is the status plus 1: 0x20 gives 33 and 0xEF gives 240. With it
  // set, only the low four bits count, plus 1 and plus 256: 0x13 gives 3 + 1 + 256 = 260, and 0x30
  // gives 257 because its other high bit is dropped.
  const Case cases[] = {{0x00, 1},   {0x01, 2},  {0x0F, 16},  {0x10, 257}, {0x13, 260},
                        {0x1F, 272}, {0x20, 33}, {0x30, 257}, {0xEF, 240}, {0xFF, 272}};
  std::vector<uint8_t> records;
  for (const Case& c : cases) {
    const auto record = Narrow(1, 0, 0, c.status);
    records.insert(records.end(), record.begin(), record.end());
  }
  ScriptList(std::size(cases), records);
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  for (const Case& c : cases) EXPECT_EQ(Get().p[4], c.value) << int{c.status};
}

TEST_F(UserListTest, RecordFormByFamilyAndVersion) {
  struct Case {
    int32_t family;
    int32_t version;
    bool wide;
    bool batches;
  };
  // The form depends on family and version together, and a higher version does not always mean the
  // wide form: family 8 is wide at 1 and narrow at 2. Family 3 shows all three forms, with batches
  // at 0x221.
  const Case cases[] = {
      {8, 1, true, false},     {8, 2, false, false},     {3, 0x312, true, false},
      {3, 0x221, false, true}, {3, 0x200, false, false}, {2, 0x12, true, false},
      {2, 0x11, false, false}, {7, 0x10, true, false},   {7, 0x20, true, false},
      {7, 0x0F, false, false}, {0, 0, false, false},     {11, 0x21, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.family << " " << c.version);
    Family(c.family, c.version);
    fake::Reset();
    fake::Reply(1, 1);
    if (c.batches) {
      fake::Reply(1, 1);
      fake::Data(kFakeReceiveBlock, Narrow(77, 1, 2, 0));
      // A batched read always takes ten replies, so nine empty batches must follow the one that
      // holds the record.
      for (int i = 0; i < 9; ++i) fake::Reply(1, 0);
    } else {
      fake::Reply(1, 1);
      fake::Data(kFakeReceiveBlock, c.wide ? Wide(77, 0xDEAD, 1, 2, 0) : Narrow(77, 1, 2, 0));
    }
    ASSERT_EQ(_ReadAllUserID(kMachine), 1);
    const auto trace = fake::Trace();
    // Both forms begin with selection, command, reply and command. Ten replies and one block then
    // make 15 entries, one reply and one block make 6. The first block is entry 5 either way.
    EXPECT_EQ(trace.size(), c.batches ? 15u : 6u);
    EXPECT_EQ(trace[5], c.wide ? "receive_block(12, 5000)" : "receive_block(8, 5000)");
    EXPECT_EQ(Get().p, (std::array<int32_t, 5>{77, c.wide ? 0xDEAD : kMachine, 1, 2, 1}));
  }
}

TEST_F(UserListTest, TenBatchesLandOneBehindAnother) {
  Family(3, 0x221);
  // The sizes add up to the 7 announced by the first reply. Empty batches stand between the filled
  // ones and near the end, so stopping at the first zero would lose records.
  const uint32_t sizes[10] = {2, 0, 1, 0, 0, 3, 0, 0, 0, 1};
  fake::Reply(1, 7);
  uint32_t enroll = 1;
  for (const uint32_t n : sizes) {
    fake::Reply(1, n);
    std::vector<uint8_t> batch;
    for (uint32_t i = 0; i < n; ++i) {
      const auto record = Narrow(enroll++, 0, 0, 0);
      batch.insert(batch.end(), record.begin(), record.end());
    }
    // An empty batch has a reply but no block; the expected trace shows two replies in a row
    // there.
    if (n != 0) fake::Data(kFakeReceiveBlock, batch);
  }
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(Trace(),
            "select(4)\nsend_command(0x112, 0, 0, 5000)\nreceive_reply(5000)\n"
            "send_command(0x112, 1, 0x7, 5000)\n"
            "receive_reply(5000)\nreceive_block(16, 5000)\nreceive_reply(5000)\n"
            "receive_reply(5000)\nreceive_block(8, 5000)\nreceive_reply(5000)\n"
            "receive_reply(5000)\nreceive_reply(5000)\nreceive_block(24, 5000)\n"
            "receive_reply(5000)\nreceive_reply(5000)\nreceive_reply(5000)\n"
            "receive_reply(5000)\nreceive_block(8, 5000)\n");
  // The enroll numbers run on across batches, so a batch written over an earlier one or behind a
  // gap would break the sequence.
  for (int32_t expected = 1; expected <= 7; ++expected) EXPECT_EQ(Get().p[0], expected);
  EXPECT_EQ(Get().result, 0);
}

TEST_F(UserListTest, AnEmptyTerminal) {
  fake::Reply(1, 0);
  // Having no users is a success, but with LastError 6, the same code a get reports at the end of
  // the list. The second command is not sent.
  EXPECT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_EQ(fake::Trace().size(), 3u);
  EXPECT_EQ(Get().result, 0);
  EXPECT_EQ(LastError(kMachine), 6);
}

TEST_F(UserListTest, EntriesOfAnotherMachinesListAreRefused) {
  ScriptList(1, Narrow(1, 0, 0, 0));
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  // Set by hand to look like a list read from another machine. The get must then fail with 4, not
  // with the 6 of an exhausted list.
  context_->UserIds.Owner = kMachine + 1;
  EXPECT_EQ(Get().result, 0);
  EXPECT_EQ(LastError(kMachine), 4);
  int32_t out = 0;
  EXPECT_EQ(_GetAllUserID(kMachine, &out, &out, &out, nullptr, &out), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  EXPECT_EQ(_GetAllUserID(kMachine + 50, &out, &out, &out, &out, &out), 0);
}

TEST_F(UserListTest, RefusalsAndFailuresOfTheRead) {
  fake::Reply(0, 0);
  EXPECT_EQ(_ReadAllUserID(kMachine), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  fake::Reset();
  fake::Fail(kFakeSendCommand);
  EXPECT_EQ(_ReadAllUserID(kMachine), 0);
  EXPECT_EQ(LastError(kMachine), 2);
  fake::Reset();
  fake::Reply(1, 4);
  fake::Reply(0, 0);
  EXPECT_EQ(_ReadAllUserID(kMachine), 0);
  EXPECT_EQ(LastError(kMachine), 5);
}

TEST_F(UserListTest, AFailedReadKeepsTheListUntilRecordsBeginToArrive) {
  ScriptList(2, Join({Narrow(1, 0, 0, 0), Narrow(2, 0, 0, 0)}));
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  ASSERT_EQ(Get().p[0], 1);
  fake::Reset();
  fake::Reply(1, 5);
  fake::Reply(0, 0);  // refused before any record
  EXPECT_EQ(_ReadAllUserID(kMachine), 0);
  // The cursor survives as well: the get goes on with the second entry instead of starting over.
  EXPECT_EQ(Get().p[0], 2);  // the earlier list stands

  fake::Reset();
  fake::Reply(1, 5);
  fake::Reply(1, 5);
  fake::Fail(kFakeReceiveBlock);
  EXPECT_EQ(_ReadAllUserID(kMachine), 0);
  EXPECT_EQ(LastError(kMachine), 3);
  // Once the records reply is accepted, the incoming block may overwrite the area. The list is
  // therefore emptied even though the block failed, or a get could return mixed records.
  EXPECT_EQ(context_->UserIds.Count, 0u);
  EXPECT_EQ(Get().result, 0);
  EXPECT_EQ(LastError(kMachine), 6);
}

TEST_F(UserListTest, AnnouncementsBeyondTheAreaAreRefusedBeforeAnythingArrives) {
  struct Case {
    int32_t family;
    int32_t version;
    uint32_t total;
    uint32_t announced;  // the records reply; 0: the read stops before it
    size_t trace_size;
  };
  // The area holds 8000000 bytes: 1000000 narrow records, or 666666 wide ones, as 666667 * 12 is
  // 8000004. The very large counts test the arithmetic: 0x80000000 * 8 would wrap to 0 in 32 bits
  // and look as if it fitted. Both the total and the later announcement are checked.
  const Case cases[] = {
      {0, 0, 1000001, 0, 3},  {3, 0x312, 666667, 0, 3},  {0, 0, 0xFFFFFFFF, 0, 3},
      {0, 0, 10, 1000001, 5}, {3, 0x312, 10, 666667, 5}, {0, 0, 10, 0x80000000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " " << c.announced);
    Family(c.family, c.version);
    fake::Reset();
    fake::Reply(1, c.total);
    if (c.announced != 0) fake::Reply(1, c.announced);
    EXPECT_EQ(_ReadAllUserID(kMachine), 0);
    EXPECT_EQ(LastError(kMachine), 3);
    EXPECT_EQ(fake::Trace().size(), c.trace_size);
  }
  // Exactly a full area is taken.
  Family(0);
  fake::Reset();
  fake::Reply(1, 1000000);
  fake::Reply(1, 1000000);
  EXPECT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(fake::Trace().back(), "receive_block(8000000, 5000)");

  // Batches whose running sum outgrows the area stop at the batch that would.
  Family(3, 0x221);
  fake::Reset();
  fake::Reply(1, 10);
  // Each batch would fit alone, but 600000 + 400001 is one record too many. The read stops at the
  // second reply, before its block, and drops the first batch too.
  fake::Reply(1, 600000);
  fake::Reply(1, 400001);
  EXPECT_EQ(_ReadAllUserID(kMachine), 0);
  EXPECT_EQ(LastError(kMachine), 3);
  EXPECT_EQ(fake::Trace().back(), "receive_reply(5000)");
  EXPECT_EQ(context_->UserIds.Count, 0u);
}

TEST_F(UserListTest, TheListAndTheLogsShareTheArea) {
  // The counts are set directly, as if both logs had been read. Reading the user list overwrites
  // the area they point into, so both must be emptied.
  context_->GeneralLog.Count = 5;
  context_->SuperLog.Count = 4;
  ScriptList(1, Narrow(1, 0, 0, 0));
  ASSERT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(context_->GeneralLog.Count, 0u);
  EXPECT_EQ(context_->SuperLog.Count, 0u);

  // A log read empties the user list in turn.
  fake::Reset();
  fake::Reply(1, 1);
  fake::Reply(1, 1);
  fake::Data(kFakeReceiveBlock, std::vector<uint8_t>(8, 1));
  fake::Reply(1, 0);
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  // The get reports an empty list with 6 instead of decoding log bytes as user records.
  EXPECT_EQ(Get().result, 0);
  EXPECT_EQ(LastError(kMachine), 6);
}

}  // namespace
}  // namespace enroll_test
