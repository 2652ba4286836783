// The get exports over records a read left, oversize announcements, and the
// lists sharing the record area.
#include <gtest/gtest.h>

#include <functional>

#include "logs/log_fixture.h"

namespace logs_test {
namespace {

using LogGetTest = LogTest;

TEST_F(LogGetTest, GetsHandOutEachRecordWithoutTalkingToTheTerminal) {
  ScriptReadAll(2, G8Records({41, 42}, 51, 0));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  fake::Reset();
  GeneralOut out;
  ASSERT_EQ(GetGeneral(out), 1);
  EXPECT_EQ(out.p, (std::array<int32_t, 10>{kMachine, 41, kMachine, 51, 2024, 2, 29, 13, 45, 30}));
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_EQ(Trace(), "select(3)\n");
  EXPECT_EQ(NextEnroll(), 42);
  fake::Reset();
  EXPECT_EQ(GetGeneral(out), 0);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(LogGetTest, SuperGetDecodesTheFamilysLayout) {
  Family(8, 0);
  fake::Reply(1, 1);
  fake::Reply(1, 1);
  fake::Data(kFakeReceiveData, Counts(1, 0));
  fake::Data(kFakeReceiveBlock, Record().U32(kTime).U32(70000).U32(80000).U8(33).U8(2).Unused(2));
  ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
  SuperOut out;
  ASSERT_EQ(GetSuper(out), 1);
  EXPECT_EQ(out.p, (std::array<int32_t, 13>{kMachine, 70000, kMachine, 80000, kMachine, 14, 14,
                                            2024, 2, 29, 13, 45, 30}));
}

TEST_F(LogGetTest, GetsDecodeWithTheFormatTheirReadUsed) {
  // Read as a baseline terminal (8-byte records); the family that changes
  // afterwards (12-byte records on family 8) must not shift the records.
  ScriptReadAll(2, G8Records({41, 42}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  Family(8, 0);
  EXPECT_EQ(NextEnroll(), 41);
  EXPECT_EQ(NextEnroll(), 42);
  EXPECT_EQ(NextEnroll(), -1);
  // The next read takes the new family's format.
  fake::Reply(1, 1);
  fake::Reply(1, 1);
  fake::Data(kFakeReceiveData, Counts(1, 0));
  fake::Data(kFakeReceiveBlock, GF8Records({70000}));
  fake::Reply(1, 0);
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(NextEnroll(), 70000);
}

TEST_F(LogGetTest, VerifyModeLeftAloneOnAnUnknownDeviceLine) {
  Family(5);
  context_->DeviceLine = 2;
  ScriptReadAll(1, G8Records({1}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  GeneralOut out;
  out.verify_mode() = 12345;
  ASSERT_EQ(GetGeneral(out), 1);
  EXPECT_EQ(out.verify_mode(), 12345);
  EXPECT_EQ(out.enroll(), 1);
}

TEST_F(LogGetTest, GetRefusedForAnotherMachinesListOrANullPointer) {
  ScriptReadAll(1, G8Records({1}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  context_->GeneralLog.Machine = 4;
  GeneralOut out;
  EXPECT_EQ(GetGeneral(out), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  context_->GeneralLog.Machine = kMachine;
  auto& p = out.p;
  EXPECT_EQ(_GetGeneralLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                               &p[8], nullptr),
            0);
  EXPECT_EQ(LastError(kMachine), 4);
  EXPECT_EQ(context_->GeneralLog.Cursor, 0u);
  EXPECT_EQ(NextEnroll(), 1);
}

// An announcement that does not fit the 8,000,000-byte area, or whose two
// block counts do not add up to it, is refused before a record arrives, and
// the list held before stays usable.
TEST_F(LogGetTest, OversizeAnnouncementsAreRefused) {
  const struct {
    const char* name;
    int32_t type, version;
    uint32_t announced;
    std::vector<uint8_t> counts;  // two-block families only
  } cases[] = {
      {"one block, one record too many", 0, 0, 1'000'001, {}},
      {"13-byte records", 3, 0x200, 615'385, {}},
      {"product wraps at 32 bits", 8, 1, 178'956'971, {}},
      {"largest count", 8, 1, 0xFFFFFFFF, {}},
      {"block counts wrap to the total", 8, 0, 3, Counts(0xFFFFFFFF, 4)},
      {"block counts below the total", 8, 0, 3, Counts(1, 1)},
      {"block counts above the total", 8, 0, 3, Counts(4, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Family(0);
    fake::Reset();
    ScriptReadAll(2, G8Records({1, 2}));
    ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
    ASSERT_EQ(NextEnroll(), 1);
    Family(c.type, c.version);
    fake::Reset();
    fake::Reply(1, c.announced);
    fake::Reply(1, c.announced);
    if (!c.counts.empty()) fake::Data(kFakeReceiveData, c.counts);
    EXPECT_EQ(_ReadAllGLogData(kMachine), 0);
    EXPECT_EQ(LastError(kMachine), 3);
    for (const std::string& call : fake::Trace()) {
      EXPECT_EQ(call.find("receive_block"), std::string::npos);
    }
    Family(0);
    EXPECT_EQ(context_->GeneralLog.Count, 2u);
    EXPECT_EQ(NextEnroll(), 2);
  }
}

TEST_F(LogGetTest, AnnouncementsThatFillTheAreaExactlyAreTaken) {
  const struct {
    int32_t type, version;
    uint32_t announced, bytes;
  } cases[] = {{0, 0, 1'000'000, 8'000'000}, {3, 0x200, 615'384, 7'999'992}};
  for (const auto& c : cases) {
    Family(c.type, c.version);
    fake::Reset();
    ScriptReadAll(c.announced, {});
    EXPECT_EQ(_ReadAllGLogData(kMachine), 1);
    EXPECT_EQ(fake::Trace()[6], "receive_block(" + std::to_string(c.bytes) + ", 5000)");
    EXPECT_EQ(context_->GeneralLog.Count, c.announced);
  }
}

// A read that fails once records began to arrive has overwritten the old
// records: its list is left empty rather than claiming them.
TEST_F(LogGetTest, ReadFailingAfterRecordsArrivedLeavesItsListEmpty) {
  const struct {
    const char* name;
    int32_t type;
    std::function<void()> script;
  } cases[] = {
      {"block", 0, [] { fake::Fail(kFakeReceiveBlock); }},
      {"second block", 8,
       [] {
         fake::Data(kFakeReceiveData, Counts(1, 1));
         fake::Returns(kFakeReceiveBlock, 1);
         fake::Fail(kFakeReceiveBlock);
       }},
      {"acknowledgement", 0,
       [] {
         fake::Returns(kFakeSendData, 1);
         fake::Fail(kFakeSendData);
       }},
      {"closing reply", 0,
       [] {
         fake::Reply(1, 2);
         fake::Reply(1, 2);
         fake::Fail(kFakeReceiveReply);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Family(0);
    fake::Reset();
    ScriptReadAll(2, G8Records({1, 2}));
    ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
    ASSERT_EQ(NextEnroll(), 1);
    Family(c.type);
    fake::Reset();
    c.script();
    fake::Reply(1, 2);
    fake::Reply(1, 2);
    EXPECT_EQ(_ReadAllGLogData(kMachine), 0);
    EXPECT_EQ(context_->GeneralLog.Count, 0u);
    EXPECT_EQ(context_->GeneralLog.Cursor, 0u);
    EXPECT_EQ(NextEnroll(), -1);
    EXPECT_EQ(LastError(kMachine), 6);
  }
}

TEST_F(LogGetTest, ReadFailingBeforeRecordsArriveKeepsTheOldList) {
  ScriptReadAll(2, G8Records({1, 2}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  ASSERT_EQ(NextEnroll(), 1);
  fake::Reply(1, 5);
  fake::Reply(0, 5);  // fetch refused
  EXPECT_EQ(_ReadAllGLogData(kMachine), 0);
  EXPECT_EQ(NextEnroll(), 2);
}

// Both logs and the user-id list share the record area: a read that brings
// records empties the other lists instead of letting them decode its bytes.
TEST_F(LogGetTest, AReadThatFillsTheAreaEmptiesTheOtherLists) {
  ScriptReadAll(2, G8Records({1, 2}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  context_->UserIds.Count = 5;
  ScriptReadAll(1, S12Records({77}));
  ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
  EXPECT_EQ(NextEnroll(), -1);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_EQ(context_->UserIds.Count, 0u);
  EXPECT_EQ(NextManager(), 77);

  ScriptReadAll(1, G8Records({3}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  EXPECT_EQ(NextManager(), -1);
  EXPECT_EQ(NextEnroll(), 3);
}

TEST_F(LogGetTest, AReadThatBringsNothingKeepsTheOtherLists) {
  ScriptReadAll(2, G8Records({1, 2}));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  fake::Reply(1, 0);  // the super log is empty
  ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
  fake::Reply(1, 0);  // a position read selecting nothing
  ASSERT_EQ(_ReadSLogWithPos(kMachine, 0, 0), 1);
  EXPECT_EQ(NextEnroll(), 1);
  EXPECT_EQ(NextManager(), -1);
}

}  // namespace
}  // namespace logs_test
