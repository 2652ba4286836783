// The read exports' exchanges with the terminal, call by call.
#include <gtest/gtest.h>

#include <functional>

#include "logs/log_fixture.h"

namespace logs_test {
namespace {

using LogReadTest = LogTest;

// The fetch is worked out from the total and the read position: 10 - 4 = 6 records, starting at 4
// + 1 = 5, in a block of 6 x 8 = 48 bytes. The closing reply is not scripted, and the read still
// succeeds.
TEST_F(LogReadTest, NewOnlyGeneralReadStartsBehindTheReadPosition) {
  fake::Reply(1, 10);  // total
  fake::Data(kFakeReceiveData, Le32(4));
  fake::Reply(1, 6);  // records that follow
  fake::Data(kFakeReceiveBlock, G8Records({5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_EQ(Trace(),
            "select(3)\nsend_command(0x106, 0, 0, 5000)\nreceive_reply(5000)\n"
            "receive_data(4, 5000)\nsend_command(0x107, 1, 0x6, 5000)\nsend_data(4)\n"
            "receive_reply(5000)\nreceive_block(48, 5000)\nsend_data(4)\nreceive_reply(5000)\n");
  // SentData takes a call's index in the trace, with select at 0, so a call added or dropped
  // earlier shifts the indexes after it.
  EXPECT_EQ(fake::SentData(5), Le32(5));  // the start record
  EXPECT_EQ(fake::SentData(8), Le32(6));  // the acknowledgement
  EXPECT_EQ(context_->ReadNewOnly, 1);
  EXPECT_EQ(context_->GeneralLog.Count, 6u);
  EXPECT_EQ(NextEnroll(), 5);
}

// The read position is still fetched, but its value 4 is ignored: the fetch starts at record 1 and
// asks for all 10.
TEST_F(LogReadTest, WithoutNewOnlyTheWholeGeneralLogIsAsked) {
  fake::Reply(1, 10);
  fake::Data(kFakeReceiveData, Le32(4));
  fake::Reply(1, 10);
  EXPECT_EQ(_ReadGeneralLogData(kMachine, 0), 1);
  EXPECT_EQ(fake::Trace()[4], "send_command(0x107, 1, 0xa, 5000)");
  EXPECT_EQ(fake::SentData(5), Le32(1));
  EXPECT_EQ(context_->ReadNewOnly, 0);
}

// Sub-code 0 asks for the total and sub-code 1 for the records; no read position is fetched. Only
// one record is scripted, yet 10 x 8 = 80 bytes are asked for, because the length follows the
// announced count.
TEST_F(LogReadTest, ReadAllGeneralAsksForTheTotalFirst) {
  context_->ReadNewOnly = 7;
  ScriptReadAll(10, G8Records({1}));
  EXPECT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(Trace(),
            "select(3)\nsend_command(0x107, 0, 0, 5000)\nreceive_reply(5000)\n"
            "send_command(0x107, 1, 0xa, 5000)\nsend_data(4)\nreceive_reply(5000)\n"
            "receive_block(80, 5000)\nsend_data(4)\nreceive_reply(5000)\n");
  EXPECT_EQ(fake::SentData(4), Le32(1));
  EXPECT_EQ(fake::SentData(7), Le32(10));
  EXPECT_EQ(context_->ReadNewOnly, 7);  // the read-all form neither uses nor changes it
}

// The start travels in the command as 70001 - 65536 = 4465, so no send_data follows it as in the
// general log. The count is 70005 - 70000 = 5, which makes 5 x 12 = 60 bytes.
TEST_F(LogReadTest, NewOnlySuperReadCarriesTheStartInTheSubCode) {
  fake::Reply(1, 70005);
  fake::Data(kFakeReceiveData, Le32(70000));
  fake::Reply(1, 5);
  EXPECT_EQ(_ReadSuperLogData(kMachine, 1), 1);
  // Start 70001 keeps its low 16 bits.
  EXPECT_EQ(Trace(),
            "select(3)\nsend_command(0x104, 0, 0, 5000)\nreceive_reply(5000)\n"
            "receive_data(4, 5000)\nsend_command(0x105, 4465, 0x5, 5000)\nreceive_reply(5000)\n"
            "receive_block(60, 5000)\nsend_data(4)\nreceive_reply(5000)\n");
  EXPECT_EQ(fake::SentData(7), Le32(5));
  EXPECT_EQ(context_->SuperLog.Count, 5u);
}

TEST_F(LogReadTest, ReadAllSuper) {
  ScriptReadAll(3, S12Records({1, 2, 3}));
  EXPECT_EQ(_ReadAllSLogData(kMachine), 1);
  EXPECT_EQ(Trace(),
            "select(3)\nsend_command(0x105, 0, 0, 5000)\nreceive_reply(5000)\n"
            "send_command(0x105, 1, 0x3, 5000)\nreceive_reply(5000)\n"
            "receive_block(36, 5000)\nsend_data(4)\nreceive_reply(5000)\n");
  EXPECT_EQ(NextManager(), 1);
}

// The closing reply is still read, straight after the block. An acknowledgement would stand
// between the two, and the block would no longer be the last call but one.
TEST_F(LogReadTest, FamilyOneSendsNoAcknowledgement) {
  Family(1);
  ScriptReadAll(2, G8Records({1, 2}));
  EXPECT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(fake::Trace().back(), "receive_reply(5000)");
  EXPECT_EQ(fake::Trace()[fake::Trace().size() - 2], "receive_block(16, 5000)");
  fake::Reset();
  ScriptReadAll(2, S12Records({1, 2}));
  EXPECT_EQ(_ReadAllSLogData(kMachine), 1);
  EXPECT_EQ(fake::Trace()[fake::Trace().size() - 2], "receive_block(24, 5000)");
}

// The two counts arrive ahead of the blocks, giving 2 x 12 = 24 and 3 x 12 = 36 bytes, and a
// single acknowledgement covers all 5 records.
TEST_F(LogReadTest, TwoBlockFetchPlacesTheSecondBlockBehindTheFirst) {
  Family(8, 0);
  fake::Reply(1, 5);
  fake::Reply(1, 5);
  fake::Data(kFakeReceiveData, Counts(2, 3));
  fake::Data(kFakeReceiveBlock, GF8Records({1, 2}));
  fake::Data(kFakeReceiveBlock, GF8Records({3, 4, 5}));
  EXPECT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(Trace(),
            "select(3)\nsend_command(0x107, 0, 0, 5000)\nreceive_reply(5000)\n"
            "send_command(0x107, 1, 0x5, 5000)\nsend_data(4)\nreceive_reply(5000)\n"
            "receive_data(8, 5000)\nreceive_block(24, 5000)\nreceive_block(36, 5000)\n"
            "send_data(4)\nreceive_reply(5000)\n");
  EXPECT_EQ(fake::SentData(9), Le32(5));
  // Enroll numbers in unbroken order show that the second block was stored from byte 24 on; an
  // overlap or a gap would break the sequence.
  for (int32_t enroll = 1; enroll <= 5; ++enroll) EXPECT_EQ(NextEnroll(), enroll);
  EXPECT_EQ(NextEnroll(), -1);
}

// A count of zero gets no receive_block call, so the first one in the trace already asks for the
// second block's 3 x 12 = 36 bytes.
TEST_F(LogReadTest, TwoBlockFetchWithAnEmptyFirstBlock) {
  Family(8, 0);
  fake::Reply(1, 3);
  fake::Reply(1, 3);
  fake::Data(kFakeReceiveData, Counts(0, 3));
  fake::Data(kFakeReceiveBlock, GF8Records({7, 8, 9}));
  EXPECT_EQ(_ReadAllGLogData(kMachine), 1);
  const auto trace = fake::Trace();
  EXPECT_EQ(trace[6], "receive_data(8, 5000)");
  EXPECT_EQ(trace[7], "receive_block(36, 5000)");
  EXPECT_EQ(trace[8], "send_data(4)");
  EXPECT_EQ(NextEnroll(), 7);  // the records start the area
}

// A position read needs no request for the total: the reply to its one command gives the count.
// Both positions go out as little-endian 32-bit values, -1 as four 0xFF bytes. Version 1 records
// take 16 bytes, hence 2 x 16 = 32, and the second count of 0 brings no second block.
TEST_F(LogReadTest, PositionRead) {
  Family(8, 1);
  fake::Reply(1, 2);
  fake::Data(kFakeReceiveData, Counts(2, 0));
  EXPECT_EQ(_ReadGLogWithPos(kMachine, 0x01020304, -1), 1);
  EXPECT_EQ(Trace(),
            "select(3)\nsend_command(0x1f0, 0, 0, 5000)\nsend_data(8)\nreceive_reply(5000)\n"
            "receive_data(8, 5000)\nreceive_block(32, 5000)\nsend_data(4)\nreceive_reply(5000)\n");
  EXPECT_EQ(fake::SentData(2), (std::vector<uint8_t>{4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(fake::SentData(6), Le32(2));
  EXPECT_EQ(context_->GeneralLog.Count, 2u);
  EXPECT_EQ(LastError(kMachine), 0);
}

// With no records announced, the block counts, blocks and acknowledgement are skipped, but the
// closing reply is still taken. Last error stays 0, whereas the other reads report 6 for an empty
// log.
TEST_F(LogReadTest, PositionReadOfNoRecordsSucceeds) {
  const std::function<int32_t()> reads[] = {
      [] { return _ReadGLogWithPos(kMachine, 1, 2); },
      [] { return _ReadSLogWithPos(kMachine, 1, 2); },
  };
  const char* commands[] = {"0x1f0", "0x1f1"};
  for (int i = 0; i < 2; ++i) {
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(reads[i](), 1);
    EXPECT_EQ(LastError(kMachine), 0);
    EXPECT_EQ(Trace(),
              std::string("select(3)\nsend_command(") + commands[i] +
                  ", 0, 0, 5000)\nsend_data(8)\nreceive_reply(5000)\nreceive_reply(5000)\n");
  }
  EXPECT_EQ(context_->GeneralLog.Count, 0u);
  EXPECT_EQ(context_->SuperLog.Count, 0u);
}

// The value beside the refusal picks the code: 1 gives last error 4, 0 gives 5. In the second case
// the exchange is seen to end at the reply, its fourth call.
TEST_F(LogReadTest, PositionReadRefused) {
  fake::Reply(0, 1);  // the terminal does not take these positions
  EXPECT_EQ(_ReadSLogWithPos(kMachine, 1, 2), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  fake::Reset();
  fake::Reply(0, 0);
  EXPECT_EQ(_ReadGLogWithPos(kMachine, 1, 2), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  EXPECT_EQ(fake::Trace().size(), 4u);
}

// Every family's position read stores records of the size its gets decode.
TEST_F(LogReadTest, PositionReadsUseTheFamilysRecordSize) {
  const struct {
    int32_t type, version;
    uint32_t general, super;
  } cases[] = {{8, 1, 16, 24}, {8, 0, 12, 16}, {7, 0x0F, 12, 16}, {7, 0x10, 16, 20},
               {2, 0, 9, 12},  {5, 0, 8, 16},  {0, 0, 8, 12},     {1, 0, 8, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " version " << c.version);
    Family(c.type, c.version);
    fake::Reset();
    // One record in each block makes the requested length equal the record size. Calls 5 and 6 are
    // the blocks, so call 7 must be the acknowledgement, even for family 1, which sends none when
    // reading all.
    fake::Reply(1, 2);
    fake::Data(kFakeReceiveData, Counts(1, 1));
    EXPECT_EQ(_ReadGLogWithPos(kMachine, 0, 0), 1);
    EXPECT_EQ(fake::Trace()[5], "receive_block(" + std::to_string(c.general) + ", 5000)");
    EXPECT_EQ(fake::Trace()[7], "send_data(4)");  // acknowledged in every family
    fake::Reset();
    fake::Reply(1, 2);
    fake::Data(kFakeReceiveData, Counts(1, 1));
    EXPECT_EQ(_ReadSLogWithPos(kMachine, 0, 0), 1);
    EXPECT_EQ(fake::Trace()[5], "receive_block(" + std::to_string(c.super) + ", 5000)");
  }
}

// An empty log returns success with last error 6, so a caller has to look at both. New-only reads
// make a fourth call because they fetch the read position even when the total is 0.
TEST_F(LogReadTest, EmptyLogSendsNoFetch) {
  const struct {
    const char* name;
    std::function<int32_t()> read;
    size_t calls;
  } cases[] = {
      {"general new-only", [] { return _ReadGeneralLogData(kMachine, 1); }, 4},
      {"general read-all", [] { return _ReadAllGLogData(kMachine); }, 3},
      {"super new-only", [] { return _ReadSuperLogData(kMachine, 1); }, 4},
      {"super read-all", [] { return _ReadAllSLogData(kMachine); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::Reply(1, 0);
    EXPECT_EQ(c.read(), 1);
    EXPECT_EQ(LastError(kMachine), 6);
    EXPECT_EQ(fake::Trace().size(), c.calls);
  }
  GeneralOut general;
  EXPECT_EQ(GetGeneral(general), 0);
  EXPECT_EQ(LastError(kMachine), 6);
}

TEST_F(LogReadTest, NothingNewWhenThePositionIsAtTheTotal) {
  fake::Reply(1, 5);
  fake::Data(kFakeReceiveData, Le32(5));
  EXPECT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_EQ(fake::Trace().size(), 4u);
  EXPECT_EQ(context_->GeneralLog.Count, 0u);
}

// A read position above the total would ask for about four billion records;
// the whole log is read instead.
TEST_F(LogReadTest, PositionBeyondTheTotalReadsTheWholeLog) {
  // As an unsigned 32-bit count, 5 - 9 would wrap to 4294967292.
  fake::Reply(1, 5);
  fake::Data(kFakeReceiveData, Le32(9));
  EXPECT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  EXPECT_EQ(fake::Trace()[4], "send_command(0x107, 1, 0x5, 5000)");
  EXPECT_EQ(fake::SentData(5), Le32(1));
  fake::Reset();
  fake::Reply(1, 5);
  // Here the wrapped difference would be a plausible 6, and the start 0xFFFFFFFF + 1 would wrap to
  // 0. A limit on the count would miss this; comparing the position with the total catches it.
  fake::Data(kFakeReceiveData, Le32(0xFFFFFFFF));
  EXPECT_EQ(_ReadSuperLogData(kMachine, 1), 1);
  EXPECT_EQ(fake::Trace()[4], "send_command(0x105, 1, 0x5, 5000)");
}

TEST_F(LogReadTest, RefusedCountCommand) {
  // The general log takes its read position before the refusal counts...
  fake::Reply(0, 10);
  EXPECT_EQ(_ReadGeneralLogData(kMachine, 1), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  EXPECT_EQ(fake::Trace().back(), "receive_data(4, 5000)");
  // ...the super log stops at the reply.
  fake::Reset();
  fake::Reply(0, 10);
  EXPECT_EQ(_ReadSuperLogData(kMachine, 1), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  EXPECT_EQ(fake::Trace().back(), "receive_reply(5000)");
}

// Failed sends give last error 2, failed receives 3 and a refused fetch 5. The call count includes
// the failing call, which shows that the exchange stops there.
TEST_F(LogReadTest, EachFailureStopsWithItsCode) {
  const struct {
    const char* name;
    std::function<void()> script;
    int32_t last_error;
    size_t calls;
  } cases[] = {
      {"count command", [] { fake::Fail(kFakeSendCommand); }, 2, 2},
      {"count reply", [] { fake::Fail(kFakeReceiveReply); }, 3, 3},
      {"read position", [] { fake::Fail(kFakeReceiveData); }, 3, 4},
      {"fetch command",
       [] {
         fake::Returns(kFakeSendCommand, 1);
         fake::Fail(kFakeSendCommand);
       },
       2, 5},
      {"start record", [] { fake::Fail(kFakeSendData); }, 2, 6},
      {"fetch refused",
       [] {
         fake::Reply(1, 3);
         fake::Reply(0, 3);
       },
       5, 7},
      {"records", [] { fake::Fail(kFakeReceiveBlock); }, 3, 8},
      {"acknowledgement",
       [] {
         // The first send_data carries the start record, so the failure lands on the second, the
         // acknowledgement.
         fake::Returns(kFakeSendData, 1);
         fake::Fail(kFakeSendData);
       },
       2, 9},
      {"closing reply",
       [] {
         fake::Reply(1, 3);
         fake::Reply(1, 3);
         fake::Fail(kFakeReceiveReply);
       },
       3, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    // The case's script is queued first because answers are taken in order: its own replies or
    // failure must come ahead of the two default replies, which carry the other cases up to their
    // failure.
    c.script();
    fake::Reply(1, 3);
    fake::Reply(1, 3);
    EXPECT_EQ(_ReadGeneralLogData(kMachine, 0), 0);
    EXPECT_EQ(LastError(kMachine), c.last_error);
    EXPECT_EQ(fake::Trace().size(), c.calls);
  }
}

// The closing reply sets the flag during the read and the gets apply it later, so the same record
// bytes decode to 131083 or to 11.
TEST_F(LogReadTest, ClosingValue1000SelectsTheExtendedVerifyEncoding) {
  // Verify byte 5, extension 2: plain VG16[5] = 11, extended 11 + 2 x 65536.
  ScriptReadAll(1, G8Records({1}), 1000);
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(context_->GeneralLog.ExtendedVerifyFlag, 1);
  GeneralOut out;
  ASSERT_EQ(GetGeneral(out), 1);
  EXPECT_EQ(out.verify_mode(), 11 + 2 * 65536);

  ScriptReadAll(1, G8Records({1}), 999);
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  // The read before left the flag at 1, so 999 has to clear it, not just fail to set it.
  EXPECT_EQ(context_->GeneralLog.ExtendedVerifyFlag, 0);
  ASSERT_EQ(GetGeneral(out), 1);
  EXPECT_EQ(out.verify_mode(), 11);

  // The first reply announces no records and the second is the closing one: even a read that
  // brings nothing updates the flag.
  fake::Reply(1, 0);
  fake::Reply(1, 1000);
  ASSERT_EQ(_ReadGLogWithPos(kMachine, 0, 0), 1);
  EXPECT_EQ(context_->GeneralLog.ExtendedVerifyFlag, 1);
}

// An unknown machine is refused before the first transport call; not even the select that opens
// the other exchanges appears in the trace.
TEST_F(LogReadTest, UnknownMachineTouchesNothing) {
  GeneralOut general;
  SuperOut super;
  EXPECT_EQ(_ReadGeneralLogData(99, 1), 0);
  EXPECT_EQ(_ReadAllGLogData(99), 0);
  EXPECT_EQ(_ReadGLogWithPos(99, 0, 0), 0);
  EXPECT_EQ(_ReadSuperLogData(99, 1), 0);
  EXPECT_EQ(_ReadAllSLogData(99), 0);
  EXPECT_EQ(_ReadSLogWithPos(99, 0, 0), 0);
  EXPECT_EQ(GetGeneral(general, 99), 0);
  EXPECT_EQ(GetSuper(super, 99), 0);
  EXPECT_TRUE(fake::Trace().empty());
}

}  // namespace
}  // namespace logs_test
