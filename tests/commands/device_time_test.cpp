// The terminal's clock: reading it, setting it from given fields and from
// the host's clock. Byte vectors are the little-endian second counts since
// 2000-01-01, worked out by hand.
#include <tolva.h>

#include "commands/admin_fixture.h"
#include "commands/host_clock.h"

namespace tolva::testing_admin {
namespace {

// Checks the exports that read and set a terminal's clock against a fake transport. The tests
// script the replies and data the terminal gives, or the call that is to fail, then compare the
// export's result, the last error and the recorded transport calls. A read receives its data
// before the reply, while a set sends its data and then waits for the reply. A host clock source
// put in place by a test is dropped in TearDown, so that it does not reach the next test.
class DeviceTimeTest : public AdminTest {
 protected:
  void TearDown() override {
    SetHostClockSource(nullptr);
    AdminTest::TearDown();
  }
};

const std::vector<uint8_t> k20240229_134530{0xFA, 0x46, 0x73, 0x2D};  // 762529530 s

TEST_F(DeviceTimeTest, ReadsAndUnpacksTheClock) {
  fake::Data(kFakeReceiveData, k20240229_134530);
  fake::Reply(1, 0);
  int32_t v[7] = {};
  EXPECT_EQ(_GetDeviceTime(kMachine, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
  EXPECT_EQ(Error(), 0);
  // The seventh output is the weekday, worked out from the four bytes received: 2024-02-29 was a
  // Thursday, which is 5 when Sunday counts as 1.
  EXPECT_EQ(std::vector<int32_t>(v, v + 7), (std::vector<int32_t>{2024, 2, 29, 13, 45, 30, 5}));
  EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x10e, 0, 0x4, 5000)",
                            "receive_data(4, 5000)", "receive_reply(5000)"}));
}

TEST_F(DeviceTimeTest, FailedReadsLeaveTheOutputsAlone) {
  for (const bool refuse : {true, false}) {
    fake::Reset();
    fake::Data(kFakeReceiveData, k20240229_134530);
    // The data arrives before the reply in both rounds, so the outputs may be written only once
    // the reply has accepted the command. A refusal gives 5, a reply that cannot be received 3.
    if (refuse) {
      fake::Reply(0, 0);
    } else {
      fake::Fail(kFakeReceiveReply);
    }
    int32_t v[7] = {-1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(_GetDeviceTime(kMachine, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
    EXPECT_EQ(Error(), refuse ? 5 : 3);
    for (const int32_t value : v) EXPECT_EQ(value, -1);
  }
}

TEST_F(DeviceTimeTest, AnyNullOutputSendsNothing) {
  for (int missing = 0; missing < 7; ++missing) {
    int32_t v[7] = {};
    int32_t* p[7];
    for (int i = 0; i < 7; ++i) p[i] = i == missing ? nullptr : &v[i];
    EXPECT_EQ(_GetDeviceTime(kMachine, p[0], p[1], p[2], p[3], p[4], p[5], p[6]), 0) << missing;
    EXPECT_EQ(Error(), 4);
  }
  // Nothing resets the fake inside the loop, so this one check covers all seven calls.
  EXPECT_TRUE(fake::Trace().empty());
}

struct SetCase {
  int32_t year, month, day, hour, minute, second;
  std::vector<uint8_t> bytes;  // empty: refused with 4
};

// Only the year's remainder by 100 is used, counted from 2000, so 1999 and 2199 are both stored as
// 2099. The last second of 2099 is 36525 * 86400 - 1 = 3155759999, which needs all 32 bits
// unsigned. A remainder takes the sign of the year: -1 stays -1 and is refused, while -2000 gives
// 0.
const SetCase kSetCases[] = {
    {2024, 2, 29, 13, 45, 30, {0xFA, 0x46, 0x73, 0x2D}},
    {2000, 2, 29, 0, 0, 0, {0x80, 0xC8, 0x4D, 0x00}},      // 5097600 s
    {1999, 12, 31, 23, 59, 59, {0x7F, 0x13, 0x19, 0xBC}},  // index 99: 2099-12-31
    {2199, 12, 31, 23, 59, 59, {0x7F, 0x13, 0x19, 0xBC}},  // index 99 as well
    {2100, 2, 29, 0, 0, 0, {0x80, 0xC8, 0x4D, 0x00}},      // index 0 is a leap year
    {2037, 6, 15, 8, 30, 0, {0x88, 0x9F, 0x73, 0x46}},     // 1181982600 s
    {2023, 2, 29, 0, 0, 0, {}},
    {2024, 2, 30, 0, 0, 0, {}},
    {2024, 4, 31, 0, 0, 0, {}},
    {2024, 1, 32, 0, 0, 0, {}},
    {2024, 1, 0, 0, 0, 0, {}},
    {2024, 0, 1, 0, 0, 0, {}},
    {2024, 13, 1, 0, 0, 0, {}},
    {2024, 1, 1, 24, 0, 0, {}},
    {2024, 1, 1, 0, 60, 0, {}},
    {2024, 1, 1, 0, 0, 60, {}},
    {2024, 1, 1, -1, 0, 0, {}},
    {2024, 1, 1, 0, -1, 0, {}},
    {-1, 1, 1, 0, 0, 0, {}},
    {-2000, 1, 1, 0, 0, 0, {0x00, 0x00, 0x00, 0x00}},  // a remainder of 0 is index 0
};

TEST_F(DeviceTimeTest, SetsGivenFieldsOrRefusesThem) {
  for (const SetCase& c : kSetCases) {
    fake::Reset();
    fake::Reply(1, 0);
    const int32_t result =
        _SetDeviceTime1(kMachine, c.year, c.month, c.day, c.hour, c.minute, c.second);
    const std::string what = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                             std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                             std::to_string(c.minute) + ":" + std::to_string(c.second);
    if (c.bytes.empty()) {
      EXPECT_EQ(result, 0) << what;
      EXPECT_EQ(Error(), 4) << what;
      EXPECT_TRUE(fake::Trace().empty()) << what;
      continue;
    }
    EXPECT_EQ(result, 1) << what;
    EXPECT_EQ(Error(), 0) << what;
    EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x10f, 0, 0x4, 5000)", "send_data(4)",
                              "receive_reply(5000)"}))
        << what;
    // The index counts the recorded calls from 0: the selection, the command, then the data.
    EXPECT_EQ(fake::SentData(2), c.bytes) << what;
  }
}

TEST_F(DeviceTimeTest, SetsTheHostsClock) {
  SetHostClockSource(
      []() -> std::optional<HostDateTime> { return HostDateTime{2024, 2, 29, 13, 45, 30}; });
  fake::Reply(1, 0);
  EXPECT_EQ(_SetDeviceTime(kMachine), 1);
  EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x10f, 0, 0x4, 5000)", "send_data(4)",
                            "receive_reply(5000)"}));
  EXPECT_EQ(fake::SentData(2), k20240229_134530);
  fake::Reset();
  fake::Reply(0, 0);
  EXPECT_EQ(_SetDeviceTime(kMachine), 0);
  EXPECT_EQ(Error(), 5);
}

TEST_F(DeviceTimeTest, WithoutAHostClockNothingIsSent) {
  SetHostClockSource([]() -> std::optional<HostDateTime> { return std::nullopt; });
  EXPECT_EQ(_SetDeviceTime(kMachine), 0);
  EXPECT_EQ(Error(), 5);
  // The machine is selected before the missing clock stops the export, so the selection is still
  // recorded.
  EXPECT_EQ(Calls(), Lines({"select(7)"}));
}

TEST_F(DeviceTimeTest, SendFailuresLeaveTwo) {
  for (const int32_t op : {kFakeSendCommand, kFakeSendData}) {
    fake::Reset();
    // No reply is scripted, since the export must give up before it waits for one.
    fake::Fail(op);
    EXPECT_EQ(_SetDeviceTime1(kMachine, 2024, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(Error(), 2);
  }
  fake::Reset();
  fake::Fail(kFakeReceiveReply);
  EXPECT_EQ(_SetDeviceTime1(kMachine, 2024, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(Error(), 3);
}

}  // namespace
}  // namespace tolva::testing_admin
