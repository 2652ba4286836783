// Every slot of the credential exports through the recording fake transport:
// command, sub-code, parameter, data phases, block sizes and time-outs.
#include <gtest/gtest.h>

#include "enroll/enroll_fixture.h"

namespace enroll_test {
namespace {

// The value fits 16 bits, so each device family accepts it, and it stays visible in the low bits
// of the command parameter: slot 9 sends 0x900004d2, which is 9 in the top four bits over 0x4d2.
constexpr int32_t kEnroll = 1234;  // 0x4d2

// A row shared by the read and the delete tables. The tests put "select(4)" in front of the trace
// themselves, so an empty trace means that the machine was selected and nothing else was
// exchanged.
struct SlotCase {
  int32_t backup_number;
  const char* trace;  // after select(4)
};

using CredentialReadTest = EnrollTest;

TEST_F(CredentialReadTest, EverySlotRow) {
  // The template slots 0 to 9 share sub-code 1 and are told apart by the top four bits of the
  // parameter. From slot 10 on the parameter is the bare enroll number and the sub-code, or for
  // slot 16 the command itself, names the slot. Slots 12 and 13 have no row because a read of them
  // is refused.
  const SlotCase cases[] = {
      {0, "send_command(0x101, 1, 0x4d2, 5000)\nreceive_reply(5000)\nreceive_block(1416, 5000)\n"},
      {9,
       "send_command(0x101, 1, 0x900004d2, 5000)\nreceive_reply(5000)\n"
       "receive_block(1416, 5000)\n"},
      {10, "send_command(0x101, 2, 0x4d2, 5000)\nreceive_reply(5000)\nreceive_data(4, 5000)\n"},
      {11, "send_command(0x101, 3, 0x4d2, 5000)\nreceive_reply(5000)\nreceive_data(4, 5000)\n"},
      {14, "send_command(0x101, 6, 0x4d2, 5000)\nreceive_reply(5000)\nreceive_data(4, 5000)\n"},
      {15, "send_command(0x101, 7, 0x4d2, 5000)\nreceive_reply(5000)\nreceive_data(4, 5000)\n"},
      {16, "send_command(0x127, 0, 0x4d2, 5000)\nreceive_reply(5000)\nreceive_data(4, 5000)\n"},
      {17,
       "send_command(0x101, 9, 0x4d2, 5000)\nreceive_reply(5000)\n"
       "receive_block(27668, 5000)\n"},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.backup_number);
    fake::Reset();
    // The first argument is the terminal's verdict, 1 for accepted, and the second the value it
    // returns with it. For a credential read that value is the privilege, hence the 3 expected
    // below.
    fake::Reply(1, 3);
    // Sized for slot 17, the largest transfer at 27668 bytes, so that one buffer serves all rows.
    std::vector<uint8_t> raw(kLargeRecordBytes);
    int32_t privilege = kUntouched;
    int32_t value = kUntouched;
    EXPECT_EQ(_GetEnrollData1(kMachine, kEnroll, c.backup_number, &privilege, raw.data(), &value),
              1);
    EXPECT_EQ(Trace(), std::string("select(4)\n") + c.trace);
    EXPECT_EQ(privilege, 3);
    EXPECT_EQ(LastError(kMachine), 0);
  }
}

TEST_F(CredentialReadTest, DataLandsWhereTheSlotSays) {
  const std::vector<uint8_t> finger = Pattern(kTemplateBytes, 1);
  fake::Reply(1, 0);
  fake::Data(kFakeReceiveBlock, finger);
  // Eight spare bytes of 0xEE follow the 1416 of the template; a copy that runs too far would
  // change the first of them.
  std::vector<uint8_t> raw(kTemplateBytes + 8, 0xEE);
  int32_t privilege = 0;
  int32_t value = kUntouched;
  ASSERT_EQ(_GetEnrollData1(kMachine, kEnroll, 4, &privilege, raw.data(), &value), 1);
  EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + kTemplateBytes), finger);
  EXPECT_EQ(raw[kTemplateBytes], 0xEE);  // nothing past the template
  // A template slot delivers through the data argument and must leave the value output as it was.
  EXPECT_EQ(value, kUntouched);

  // No reset here: the first read has used up its reply and its block, so the next read takes the
  // ones queued now.
  fake::Reply(1, 0);
  fake::Data(kFakeReceiveData, Le32(0x87654321));
  ASSERT_EQ(_GetEnrollData1(kMachine, kEnroll, 11, &privilege, raw.data(), &value), 1);
  // The top bit of 0x87654321 is set, so the int32_t output is negative. Comparing as unsigned
  // checks the bit pattern of the little-endian bytes 21 43 65 87.
  EXPECT_EQ(static_cast<uint32_t>(value), 0x87654321u);
  EXPECT_EQ(raw[0], finger[0]);  // the data argument is not touched

  const std::vector<uint8_t> record = Pattern(kLargeRecordBytes, 9);
  std::vector<uint8_t> large(kLargeRecordBytes);
  fake::Reply(1, 0);
  fake::Data(kFakeReceiveBlock, record);
  ASSERT_EQ(_GetEnrollData1(kMachine, kEnroll, 17, &privilege, large.data(), &value), 1);
  EXPECT_EQ(large, record);
}

// Tells the error codes of a read apart: 5 when the terminal refuses, 2 when sending fails, 3 when
// receiving fails and 4 when the slot cannot be read at all.
TEST_F(CredentialReadTest, RefusalsAndFailures) {
  std::vector<uint8_t> raw(kTemplateBytes);
  int32_t privilege = kUntouched;
  int32_t value = 0;
  // A refused read ends after the reply, LastError 5, nothing written.
  fake::Reply(0, 7);
  EXPECT_EQ(_GetEnrollData1(kMachine, kEnroll, 10, &privilege, raw.data(), &value), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  // The refusal carried the value 7, so a privilege stored before the verdict is judged would show
  // here.
  EXPECT_EQ(privilege, kUntouched);
  // The three entries are the selection, the command and its reply; no data phase may follow a
  // refusal.
  EXPECT_EQ(fake::Trace().size(), 3u);

  fake::Reset();
  fake::Fail(kFakeSendCommand);
  EXPECT_EQ(_GetEnrollData1(kMachine, kEnroll, 0, &privilege, raw.data(), &value), 0);
  EXPECT_EQ(LastError(kMachine), 2);

  fake::Reset();
  fake::Reply(1, 0);
  fake::Fail(kFakeReceiveBlock);
  EXPECT_EQ(_GetEnrollData1(kMachine, kEnroll, 0, &privilege, raw.data(), &value), 0);
  EXPECT_EQ(LastError(kMachine), 3);
  // The accepted reply had already brought privilege 0, yet the output still holds its marker. A
  // read stores the privilege only after the data phase has succeeded, so a caller never gets half
  // a result.
  EXPECT_EQ(privilege, kUntouched);

  // Slots 12 and 13 hold nothing to read: refused once the machine is selected.
  for (const int32_t slot : {12, 13}) {
    fake::Reset();
    EXPECT_EQ(_GetEnrollData1(kMachine, kEnroll, slot, &privilege, raw.data(), &value), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    // Unlike slot numbers outside the range, which leave an empty trace, these two get as far as
    // the selection.
    EXPECT_EQ(Trace(), "select(4)\n");
  }
}

// Shared by the read and delete checks, which ignore privilege, and by the write checks, which
// ignore family.
struct RefusedCase {
  int32_t enroll_number;
  int32_t backup_number;
  int32_t privilege;
  int32_t family;
};

TEST_F(CredentialReadTest, ArgumentsOutOfRangeAreRefusedBeforeAnythingIsSent) {
  // The enroll numbers probe both ends of the range: 0 and -1 below it, 65536 just above the limit
  // of family 0, 70000 above that of family 6, and 100000000 just above the 99999999 of family 3.
  // The second row of cases keeps a valid number, so only the slot can be the reason for the
  // refusal.
  const RefusedCase cases[] = {
      {0, 0, 0, 0},  {65536, 0, 0, 0}, {70000, 0, 0, 6}, {100000000, 0, 0, 3}, {-1, 0, 0, 3},
      {1, 18, 0, 0}, {1, 19, 0, 0},    {1, -1, 0, 0},    {1, 20, 0, 0},  // 20..37 are write-only
                                                                         // names
  };
  std::vector<uint8_t> raw(kLargeRecordBytes);
  int32_t privilege = 0;
  int32_t value = 0;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enroll_number << " " << c.backup_number);
    Family(c.family);
    fake::Reset();
    EXPECT_EQ(
        _GetEnrollData1(kMachine, c.enroll_number, c.backup_number, &privilege, raw.data(), &value),
        0);
    // Delete must apply the same limits as read. The error and the trace are checked once for both
    // calls, and an empty trace proves that neither even selected the machine.
    EXPECT_EQ(_DeleteEnrollData(kMachine, c.enroll_number, 0, c.backup_number), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    EXPECT_EQ(fake::Trace().size(), 0u);
  }
  // Null outputs the slot uses.
  Family(0);
  fake::Reset();
  // Each call leaves out one output that its slot needs: the privilege, the template memory, the
  // value of slot 10 and finally the VARIANT.
  EXPECT_EQ(_GetEnrollData1(kMachine, 1, 0, nullptr, raw.data(), &value), 0);
  EXPECT_EQ(_GetEnrollData1(kMachine, 1, 0, &privilege, nullptr, &value), 0);
  EXPECT_EQ(_GetEnrollData1(kMachine, 1, 10, &privilege, raw.data(), nullptr), 0);
  EXPECT_EQ(_GetEnrollData(kMachine, 1, 0, 0, &privilege, nullptr, &value), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  EXPECT_EQ(fake::Trace().size(), 0u);
}

TEST_F(CredentialReadTest, EnrollNumberLimitByFamily) {
  struct LimitCase {
    int32_t family;
    int32_t highest;
  };
  // Families 0, 1, 5, 6 and 9 stop at 65535, the largest 16-bit number; the other families listed
  // take eight decimal digits.
  const LimitCase cases[] = {{0, 65535},    {1, 65535}, {2, 99999999},  {3, 99999999},
                             {4, 99999999}, {5, 65535}, {6, 65535},     {7, 99999999},
                             {8, 99999999}, {9, 65535}, {10, 99999999}, {11, 99999999}};
  std::vector<uint8_t> raw(kTemplateBytes);
  int32_t privilege = 0;
  int32_t value = 0;
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.family);
    Family(c.family);
    fake::Reset();
    // The limit is pinned from both sides. For family 0, 65536 fails with error 4 and 65535, read
    // right after it, succeeds.
    EXPECT_EQ(_GetEnrollData1(kMachine, c.highest + 1, 10, &privilege, raw.data(), &value), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    // Queued only after the refused call, so that the accepted read is the one that uses it.
    fake::Reply(1, 0);
    EXPECT_EQ(_GetEnrollData1(kMachine, c.highest, 10, &privilege, raw.data(), &value), 1);
  }
}

// Like SlotCase, with the privilege added because a write packs it into the sub-code.
struct WriteCase {
  int32_t backup_number;
  int32_t privilege;
  const char* trace;  // after select(4)
};

using CredentialWriteTest = EnrollTest;

TEST_F(CredentialWriteTest, EverySlotRow) {
  // A large record goes out as two complete rounds of command, reply, block and reply. With the
  // selection as entry 0, the two blocks are entries 3 and 7 of the trace, the indexes used with
  // SentData.
  const char* large =
      "send_command(0x102, 41, 0x4d2, 5000)\nreceive_reply(5000)\nsend_block(27668)\n"
      "receive_reply(20000)\nsend_command(0x102, 41, 0x4d2, 5000)\nreceive_reply(5000)\n"
      "send_block(27668)\nreceive_reply(20000)\n";
  // The sub-code is the privilege times 16 plus a code for the slot: slot 11 with privilege 4
  // gives 4 * 16 + 3 = 67, and slot 17 with privilege 2 gives 41. Slots 20 to 37 name slot minus
  // 20, but a template written that way uses code 0 instead of 1, so 3 sends 33 where 23 sends 32.
  // Slot 16 has a command of its own and does not pass its privilege. The last reply may take
  // 20000, except for slots 34 and 16, which keep 5000.
  const WriteCase cases[] = {
      {3, 2,
       "send_command(0x102, 33, 0x300004d2, 5000)\nreceive_reply(5000)\nsend_block(1416)\n"
       "receive_reply(20000)\n"},
      {23, 2,
       "send_command(0x102, 32, 0x300004d2, 5000)\nreceive_reply(5000)\nsend_block(1416)\n"
       "receive_reply(20000)\n"},
      {29, 0,
       "send_command(0x102, 0, 0x900004d2, 5000)\nreceive_reply(5000)\nsend_block(1416)\n"
       "receive_reply(20000)\n"},
      {10, 1,
       "send_command(0x102, 18, 0x4d2, 5000)\nreceive_reply(5000)\nsend_data(4)\n"
       "receive_reply(20000)\n"},
      {30, 1,
       "send_command(0x102, 18, 0x4d2, 5000)\nreceive_reply(5000)\nsend_data(4)\n"
       "receive_reply(20000)\n"},
      {11, 4,
       "send_command(0x102, 67, 0x4d2, 5000)\nreceive_reply(5000)\nsend_data(4)\n"
       "receive_reply(20000)\n"},
      {34, 0,
       "send_command(0x102, 6, 0x4d2, 5000)\nreceive_reply(5000)\nsend_data(4)\n"
       "receive_reply(5000)\n"},
      {15, 3,
       "send_command(0x102, 55, 0x4d2, 5000)\nreceive_reply(5000)\nsend_data(4)\n"
       "receive_reply(20000)\n"},
      {16, 3,
       "send_command(0x128, 0, 0x4d2, 5000)\nreceive_reply(5000)\nsend_data(4)\n"
       "receive_reply(5000)\n"},
      {17, 2, large},
      {37, 2, large},
  };
  std::vector<uint8_t> raw = Pattern(kLargeRecordBytes, 3);
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.backup_number);
    fake::Reset();
    // No reply is scripted, so these rows rely on the fake accepting by default. Pointer and value
    // are both passed each time, and the slot decides which of them is sent.
    EXPECT_EQ(
        _SetEnrollData1(kMachine, kEnroll, c.backup_number, c.privilege, raw.data(), 0x11223344),
        1);
    EXPECT_EQ(Trace(), std::string("select(4)\n") + c.trace);
    EXPECT_EQ(LastError(kMachine), 0);
  }
}

TEST_F(CredentialWriteTest, WhatEachSlotSends) {
  const std::vector<uint8_t> finger = Pattern(kTemplateBytes, 7);
  ASSERT_EQ(_SetEnrollData1(kMachine, kEnroll, 0, 0, const_cast<uint8_t*>(finger.data()), 0), 1);
  // Entry 3 is the data phase, behind the selection, the command and its reply.
  EXPECT_EQ(fake::SentData(3), finger);

  fake::Reset();
  ASSERT_EQ(_SetEnrollData1(kMachine, kEnroll, 15, 0, nullptr, 0x0A0B0C0D), 1);
  EXPECT_EQ(fake::SentData(3), Le32(0x0A0B0C0D));  // the data argument is not used
}

// The library keeps the last template it sent in a buffer, and the first round of a large record
// starts with that buffer. Only the second round carries the record as the caller gave it.
TEST_F(CredentialWriteTest, LargeRecordFirstBlockIsTheTemplateBufferThenTheRecordsStart) {
  const std::vector<uint8_t> finger = Pattern(kTemplateBytes, 1);
  ASSERT_EQ(_SetEnrollData1(kMachine, kEnroll, 2, 0, const_cast<uint8_t*>(finger.data()), 0), 1);
  const std::vector<uint8_t> record = Pattern(kLargeRecordBytes, 2);
  // This clears the recording of the fake but not the buffer inside the library, which still holds
  // the template of slot 2.
  fake::Reset();
  ASSERT_EQ(_SetEnrollData1(kMachine, kEnroll, 17, 0, const_cast<uint8_t*>(record.data()), 0), 1);
  std::vector<uint8_t> first = finger;
  // The block keeps its full size: 1416 template bytes and then the first 26252 bytes of the
  // record make 27668.
  first.insert(first.end(), record.begin(), record.begin() + (kLargeRecordBytes - kTemplateBytes));
  EXPECT_EQ(fake::SentData(3), first);
  EXPECT_EQ(fake::SentData(7), record);
}

// The reply to the first block is read, to keep the exchange in step, but its verdict is ignored.
// A refusal of either command or of the second block still fails the write.
TEST_F(CredentialWriteTest, LargeRecordFirstReplyIsNotJudgedButTheOthersAre) {
  std::vector<uint8_t> record(kLargeRecordBytes);
  fake::Reply(1, 0);
  fake::Reply(0, 0);  // the answer to the first block
  EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, 17, 0, record.data(), 0), 1);

  fake::Reset();
  fake::Reply(1, 0);
  fake::Reply(1, 0);
  fake::Reply(0, 0);  // the second command refused
  EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, 17, 0, record.data(), 0), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  // Selection, command, reply, block, reply, second command and its refusal: the second block is
  // not sent.
  EXPECT_EQ(fake::Trace().size(), 7u);

  fake::Reset();
  for (int i = 0; i < 3; ++i) fake::Reply(1, 0);
  fake::Reply(0, 3);  // a final refusal of the large record is not a template's
  EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, 17, 0, record.data(), 0), 0);
  EXPECT_EQ(LastError(kMachine), 5);
}

TEST_F(CredentialWriteTest, FinalRefusalWithValueThreeIsReportedForTemplatesOnly) {
  std::vector<uint8_t> finger(kTemplateBytes);
  struct Case {
    int32_t backup_number;
    uint32_t value;
    int32_t last_error;
  };
  // Error 8 needs both a template slot, under either of its names, and the value 3. Slot 5 with
  // value 2 and slot 10 with value 3 fall back to the general refusal, 5.
  for (const Case c : {Case{5, 3, 8}, Case{25, 3, 8}, Case{5, 2, 5}, Case{10, 3, 5}}) {
    SCOPED_TRACE(c.backup_number);
    fake::Reset();
    // The command itself must be accepted first, since only the reply after the data can give
    // error 8.
    fake::Reply(1, 0);
    fake::Reply(0, c.value);
    EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, c.backup_number, 0, finger.data(), 0), 0);
    EXPECT_EQ(LastError(kMachine), c.last_error);
  }
}

TEST_F(CredentialWriteTest, FailuresAtEachPhase) {
  std::vector<uint8_t> finger(kTemplateBytes);
  struct Case {
    int32_t fail_op;
    int32_t last_error;
  };
  // The code depends on the direction that failed: 2 for the two sends, 3 for the receive between
  // them.
  for (const Case c :
       {Case{kFakeSendCommand, 2}, Case{kFakeReceiveReply, 3}, Case{kFakeSendBlock, 2}}) {
    fake::Reset();
    fake::Fail(c.fail_op);
    EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, 1, 0, finger.data(), 0), 0);
    EXPECT_EQ(LastError(kMachine), c.last_error);
  }
  fake::Reset();
  // Needs a slot of its own, because a template goes out as a block and would never reach this
  // operation.
  fake::Fail(kFakeSendData);
  EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, 10, 0, nullptr, 5), 0);
  EXPECT_EQ(LastError(kMachine), 2);
  fake::Reset();
  fake::Reply(0, 0);
  EXPECT_EQ(_SetEnrollData1(kMachine, kEnroll, 10, 0, nullptr, 5), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  EXPECT_EQ(fake::Trace().size(), 3u);  // nothing sent behind a refusal
}

TEST_F(CredentialWriteTest, RefusedBeforeAnythingIsSent) {
  std::vector<uint8_t> raw(kLargeRecordBytes);
  // Covers slots that cannot be written, 38 just above the highest name 37, privileges 5 and -1 on
  // either side of 0 to 4, and enroll numbers outside the limit.
  const RefusedCase cases[] = {
      {1, 18, 0, 0}, {1, 19, 0, 0}, {1, 38, 0, 0}, {1, 32, 0, 0},  // 32 names slot 12
      {1, 13, 0, 0}, {1, -1, 0, 0}, {1, 0, 5, 0},  {1, 0, -1, 0}, {0, 0, 0, 0}, {70000, 0, 0, 0},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.backup_number << " " << c.privilege);
    fake::Reset();
    EXPECT_EQ(
        _SetEnrollData1(kMachine, c.enroll_number, c.backup_number, c.privilege, raw.data(), 0), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    EXPECT_EQ(fake::Trace().size(), 0u);
  }
  // A raw write of a template or record needs the caller's memory.
  for (const int32_t slot : {0, 17}) {
    EXPECT_EQ(_SetEnrollData1(kMachine, 1, slot, 0, nullptr, 0), 0);
    EXPECT_EQ(LastError(kMachine), 4);
  }
  // Enroll number 70000 was refused in the table above. The same write passes once the family
  // allows eight digits, so the limit was the only reason.
  Family(2);
  fake::Reset();
  EXPECT_EQ(_SetEnrollData1(kMachine, 70000, 0, 0, raw.data(), 0), 1);
}

using CredentialDeleteTest = EnrollTest;

TEST_F(CredentialDeleteTest, EverySlotRow) {
  const SlotCase cases[] = {
      {0, "send_command(0x103, 1, 0x4d2, 5000)\nreceive_reply(5000)\n"},
      {7, "send_command(0x103, 1, 0x700004d2, 5000)\nreceive_reply(5000)\n"},
      {10, "send_command(0x103, 2, 0x4d2, 5000)\nreceive_reply(5000)\n"},
      {11, "send_command(0x103, 3, 0x4d2, 5000)\nreceive_reply(5000)\n"},
      {12, "send_command(0x103, 5, 0x4d2, 5000)\nreceive_reply(5000)\n"},
      {13, "send_command(0x103, 4, 0x4d2, 5000)\nreceive_reply(5000)\n"},
      {14, ""},
      {15, "send_command(0x103, 7, 0x4d2, 5000)\nreceive_reply(5000)\n"},
      {16, ""},
      {17, "send_command(0x103, 9, 0x4d2, 5000)\nreceive_reply(5000)\n"},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.backup_number);
    fake::Reset();
    EXPECT_EQ(_DeleteEnrollData(kMachine, kEnroll, 0, c.backup_number), 1);
    EXPECT_EQ(Trace(), std::string("select(4)\n") + c.trace);
    EXPECT_EQ(LastError(kMachine), 0);
  }
  fake::Reset();
  fake::Reply(0, 0);
  EXPECT_EQ(_DeleteEnrollData(kMachine, kEnroll, 0, 10), 0);
  EXPECT_EQ(LastError(kMachine), 5);
}

// Number 99 is not registered, so each export must return 0 before the transport is touched. The
// selection itself would already appear in the trace.
TEST_F(CredentialDeleteTest, UnknownMachineChangesNothing) {
  int32_t privilege = kUntouched;
  EXPECT_EQ(_DeleteEnrollData(99, 1, 0, 0), 0);
  // One variable stands for both outputs, so a single check of its marker at the end covers
  // privilege and value.
  EXPECT_EQ(_GetEnrollData1(99, 1, 10, &privilege, nullptr, &privilege), 0);
  EXPECT_EQ(_SetEnrollData1(99, 1, 10, 0, nullptr, 0), 0);
  EXPECT_EQ(_GetEnrollData(99, 1, 0, 10, &privilege, nullptr, &privilege), 0);
  EXPECT_EQ(_SetEnrollData(99, 1, 0, 10, 0, nullptr, 0), 0);
  EXPECT_EQ(fake::Trace().size(), 0u);
  EXPECT_EQ(privilege, kUntouched);
}

}  // namespace
}  // namespace enroll_test
