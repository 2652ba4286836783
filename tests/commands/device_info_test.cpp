// Status values and settings: the kinds and value ranges each export takes,
// and the command each sends.
#include <tolva.h>

#include "commands/admin_fixture.h"

namespace tolva::testing_admin {
namespace {

class DeviceInfoTest : public AdminTest {};

TEST_F(DeviceInfoTest, ReadsAStatusValueByKind) {
  fake::Reply(1, 1234);
  int32_t value = 0;
  EXPECT_EQ(_GetDeviceStatus(kMachine, 13, &value), 1);
  EXPECT_EQ(value, 1234);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x108, 13, 0, 5000)", "receive_reply(5000)"}));
}

TEST_F(DeviceInfoTest, ReadsASettingByKind) {
  // The reply value is unsigned on the wire and signed for the host, so all bits set arrives as
  // -1.
  fake::Reply(1, 0xFFFFFFFF);
  int32_t value = 0;
  EXPECT_EQ(_GetDeviceInfo(kMachine, 1, &value), 1);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x109, 1, 0, 5000)", "receive_reply(5000)"}));
}

TEST_F(DeviceInfoTest, ARefusedReadStillDeliversTheReplyValue) {
  fake::Reply(0, 55);
  int32_t value = 0;
  EXPECT_EQ(_GetDeviceStatus(kMachine, 2, &value), 0);
  EXPECT_EQ(Error(), 5);
  // The value is stored before the result is judged, so callers must go by the return value and
  // not by a changed variable.
  EXPECT_EQ(value, 55);
}

TEST_F(DeviceInfoTest, KindsOutsideTheirRangeAndNullOutsSendNothing) {
  struct Case {
    int32_t (*read)(int32_t, int32_t, int32_t*);
    int32_t kind;
    bool null_out;
  };
  // Status kinds run from 1 to 13 and setting kinds from 1 to 24, so 0, 14 and 25 sit just
  // outside. The null rows use valid kinds, 1 and 24, so that the null pointer alone causes the
  // refusal.
  const Case cases[] = {
      {_GetDeviceStatus, 0, false},       {_GetDeviceStatus, 14, false},
      {_GetDeviceStatus, -1, false},      {_GetDeviceStatus, 1, true},
      {_GetDeviceInfo, 0, false},         {_GetDeviceInfo, 25, false},
      {_GetDeviceInfo, INT32_MIN, false}, {_GetDeviceInfo, 24, true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    int32_t value = 99;
    EXPECT_EQ(c.read(kMachine, c.kind, c.null_out ? nullptr : &value), 0) << c.kind;
    EXPECT_EQ(Error(), 4) << c.kind;
    EXPECT_EQ(value, 99);
    EXPECT_TRUE(fake::Trace().empty()) << c.kind;
  }
}

// The lowest and highest value of every setting kind's range, from the
// terminals' documentation; 0 for kinds without a lower bound.
struct SettingRangeCase {
  int32_t kind;
  uint32_t low;
  uint32_t high;
};

// Kinds 20 and 23 are absent because a low and a high bound cannot describe them;
// SettingsWithByteAndFreeRules covers them.
constexpr SettingRangeCase kRanges[] = {
    {1, 1, 10},  {2, 1, 65535}, {3, 0, 300}, {4, 0, 9999}, {5, 0, 16}, {6, 0, 1500},
    {7, 0, 255}, {8, 0, 255},   {9, 3, 7},   {10, 0, 2},   {11, 0, 1}, {12, 0, 1},
    {13, 0, 15}, {14, 0, 2},    {15, 0, 2},  {16, 0, 255}, {17, 0, 2}, {18, 0, 9999},
    {19, 0, 3},  {21, 0, 1},    {22, 0, 5},  {24, 0, 2},
};

// Tries one write on a fresh fake. The reply is always queued, so false means the export refused
// the value itself, and the trace afterwards shows this write only.
bool Sent(int32_t kind, uint32_t value) {
  fake::Reset();
  fake::Reply(1, 0);
  return _SetDeviceInfo(kMachine, kind, static_cast<int32_t>(value)) == 1;
}

TEST_F(DeviceInfoTest, EachSettingTakesExactlyItsRange) {
  for (const SettingRangeCase& c : kRanges) {
    EXPECT_TRUE(Sent(c.kind, c.low)) << c.kind;
    EXPECT_TRUE(Sent(c.kind, c.high)) << c.kind;
    // For kind 9, with range 3 to 7, the loop expects 3 and 7 to be sent and 8, -1 and 2 to be
    // refused.
    EXPECT_FALSE(Sent(c.kind, c.high + 1)) << c.kind;
    EXPECT_EQ(Error(), 4);
    EXPECT_TRUE(fake::Trace().empty()) << c.kind;
    EXPECT_FALSE(Sent(c.kind, 0xFFFFFFFF)) << c.kind;  // negative values are out of range
    // With a lower bound of 0, low - 1 would wrap to 0xFFFFFFFF, which the line above has already
    // tried.
    if (c.low > 0) {
      EXPECT_FALSE(Sent(c.kind, c.low - 1)) << c.kind;
    }
  }
}

TEST_F(DeviceInfoTest, SettingsWithByteAndFreeRules) {
  EXPECT_TRUE(Sent(20, 0xFFFFFFFF));  // any value
  EXPECT_TRUE(Sent(20, 0));
  EXPECT_TRUE(Sent(23, 0xFF123456));  // only the lowest byte is restricted
  // The low byte 0xFF is refused whatever the upper bytes hold, and 0xFE is the highest that
  // passes.
  EXPECT_FALSE(Sent(23, 0x123456FF));
  EXPECT_FALSE(Sent(23, 0xFF));
  EXPECT_TRUE(Sent(23, 0xFE));
  EXPECT_FALSE(Sent(0, 1));
  EXPECT_FALSE(Sent(25, 1));
  EXPECT_FALSE(Sent(-1, 1));
}

TEST_F(DeviceInfoTest, WritesTheValueAsTheParameter) {
  // The reply value 77 plays no part in a write: the export returns 1 for success.
  fake::Reply(1, 77);
  EXPECT_EQ(_SetDeviceInfo(kMachine, 23, static_cast<int32_t>(0xFF123456)), 1);
  EXPECT_EQ(Error(), 0);
  // The kind travels as the command's first number and the value as its second, with all 32 bits
  // kept.
  EXPECT_EQ(Calls(), Lines({"select(7)", "send_command(0x10a, 23, 0xff123456, 5000)",
                            "receive_reply(5000)"}));
}

}  // namespace
}  // namespace tolva::testing_admin
