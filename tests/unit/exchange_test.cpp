// The shape of one command exchange: what each step does to LastError and
// which transport calls it makes.
#include "connection/exchange.h"

#include <gtest/gtest.h>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"

namespace tolva {
namespace {

// Drives the Exchange class and its two free helpers step by step on one connected machine,
// checking after each scripted failure which code is in LastError and how many transport calls
// were made. SetUp connects machine 9 and keeps its context, which the tests pass to the code
// under test and then read back. The connection must exist before the lookup, and its own calls
// are not in the trace, so the first recorded entry belongs to the exchange.
class ExchangeTest : public FakeTransportTest {
 protected:
  void SetUp() override {
    FakeTransportTest::SetUp();
    ConnectIdentified(9, 0);
    context_ = Registry().Lookup(9);
  }
  ContextPtr context_;
};

// A read of a 4-byte value in, the way the clock is read: command, data in,
// reply.
int32_t ReadClockLike(MachineContext& context, uint32_t* out) {
  // Each step returns early on failure and leaves LastError as that step set it; only Succeed
  // turns the exchange into a result of 1.
  Exchange exchange(context, 9);
  if (!exchange.Send(CommandCode::ReadClock, 0, 4)) return 0;
  if (!exchange.ReceiveData(out, 4)) return 0;
  if (!exchange.Accepted()) return 0;
  return exchange.Succeed();
}

TEST_F(ExchangeTest, SuccessfulExchange) {
  // Lowest byte first: 78 56 34 12 is read into the integer as 0x12345678.
  fake::Data(kFakeReceiveData, {0x78, 0x56, 0x34, 0x12});
  uint32_t value = 0;
  EXPECT_EQ(ReadClockLike(*context_, &value), 1);
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_EQ(context_->LastError, 0);
  EXPECT_EQ(fake::Join(fake::Trace()),
            "select(9)\nsend_command(0x10e, 0, 0x4, 5000)\nreceive_data(4, 5000)\n"
            "receive_reply(5000)\n");
}

struct FailureCase {
  const char* name;
  // A fake operation constant, passed to fake::Fail.
  int32_t failing_op;  // 0: the terminal refuses instead
  int32_t last_error;
  // Includes the select and the failing call itself: a failed send makes 2, the select and the
  // send.
  size_t calls;  // transport calls made before the exchange stopped
};

TEST_F(ExchangeTest, EachFailureStopsWithItsCode) {
  const FailureCase cases[] = {
      {"send fails", kFakeSendCommand, 2, 2},
      {"data phase fails", kFakeReceiveData, 3, 3},
      {"reply fails", kFakeReceiveReply, 3, 4},
      {"terminal refuses", 0, 5, 4},
  };
  for (const FailureCase& c : cases) {
    // The context is shared by all cases and not reset here, so each case must overwrite the code
    // left by the one before.
    fake::Reset();
    if (c.failing_op != 0) {
      fake::Fail(c.failing_op);
    } else {
      // A reply does arrive, but its first value 0 means refusal, so all 4 calls are made and the
      // code is 5 rather than 3.
      fake::Reply(0, 123);
    }
    uint32_t value = 0;
    EXPECT_EQ(ReadClockLike(*context_, &value), 0) << c.name;
    EXPECT_EQ(context_->LastError, c.last_error) << c.name;
    EXPECT_EQ(fake::Trace().size(), c.calls) << c.name;
  }
}

TEST_F(ExchangeTest, SendPhasesAndBlocks) {
  Exchange exchange(*context_, 9);
  const uint8_t time[4] = {1, 2, 3, 4};
  EXPECT_TRUE(exchange.Send(CommandCode::SetClock, 0, 4));
  EXPECT_TRUE(exchange.SendData(time, 4));
  // Index 2 in the trace: the select is 0, the command 1 and the data 2.
  EXPECT_EQ(fake::SentData(2), (std::vector<uint8_t>{1, 2, 3, 4}));
  fake::Fail(kFakeSendBlock);
  EXPECT_FALSE(exchange.SendBlock(time, 4));
  EXPECT_EQ(context_->LastError, 2);
  fake::Fail(kFakeSendData);
  EXPECT_FALSE(exchange.SendData(time, 4));
  EXPECT_EQ(context_->LastError, 2);
}

TEST_F(ExchangeTest, PresetAndLongTimeOuts) {
  // The third argument is stored in LastError at once and replaces the 5 that a refusal would
  // otherwise leave.
  Exchange exchange(*context_, 9, -5);
  EXPECT_EQ(context_->LastError, -5);
  EXPECT_TRUE(exchange.Send(CommandCode::EmptyGeneralLog, 0, 0));
  fake::Reply(0, 0);
  EXPECT_FALSE(exchange.Accepted(nullptr, kClearingReplyTimeoutMs));
  EXPECT_EQ(context_->LastError, -5);  // a refusal keeps the preset
  EXPECT_EQ(fake::Trace().back(), "receive_reply(60000)");
}

// These helpers take no machine number and make no select, as the trace shows, so the right
// machine must already be selected.
TEST_F(ExchangeTest, CommandAndBlockHelpers) {
  EXPECT_EQ(ExchangeCommand(*context_, CommandCode::ReadLongSetting, 3, 0), 1);
  uint8_t block[8];
  fake::Data(kFakeReceiveBlock, {9, 8, 7});
  EXPECT_EQ(ExchangeReceiveBlock(*context_, block, sizeof block), 1);
  EXPECT_EQ(block[0], 9);
  // The block is not initialized and only three bytes were scripted, so this 0 was written by the
  // receive.
  EXPECT_EQ(block[3], 0);
  fake::Fail(kFakeSendCommand);
  EXPECT_EQ(ExchangeCommand(*context_, CommandCode::ReadLongSetting, 3, 0), 0);
  EXPECT_EQ(context_->LastError, 2);
  fake::Fail(kFakeReceiveBlock);
  EXPECT_EQ(ExchangeReceiveBlock(*context_, block, sizeof block), 0);
  EXPECT_EQ(context_->LastError, 3);
  EXPECT_EQ(fake::Join(fake::Trace()),
            "send_command(0x122, 3, 0, 5000)\nreceive_block(8, 5000)\n"
            "send_command(0x122, 3, 0, 5000)\nreceive_block(8, 5000)\n");
}

}  // namespace
}  // namespace tolva
