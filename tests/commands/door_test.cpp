// The door state.
#include <tolva.h>

#include "commands/admin_fixture.h"

namespace tolva::testing_admin {
namespace {

// Checks the exports for the door state against scripted replies: a read takes the state from the
// value in the reply, and a write carries the new one in the command's sub code, so neither has a
// data phase.
class DoorTest : public AdminTest {};

TEST_F(DoorTest, ReadsTheState) {
  fake::Reply(1, 3);
  int32_t state = 0;
  EXPECT_EQ(_GetDoorStatus(kMachine, &state), 1);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x11e, 0, 0, 5000)", "receive_reply(5000)"}));
}

TEST_F(DoorTest, StateZeroIsNoAnswer) {
  fake::Reply(1, 0);
  int32_t state = 9;
  EXPECT_EQ(_GetDoorStatus(kMachine, &state), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(state, 9);
  // A refused reply must not hand over its value either, even when that value is not 0.
  fake::Reply(0, 4);
  EXPECT_EQ(_GetDoorStatus(kMachine, &state), 0);
  EXPECT_EQ(state, 9);
}

TEST_F(DoorTest, NullStateSendsNothing) {
  EXPECT_EQ(_GetDoorStatus(kMachine, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(DoorTest, SetsTheStateAsTheSubCode) {
  fake::Reply(1, 0);
  EXPECT_EQ(_SetDoorStatus(kMachine, 0x10002), 1);  // only 16 bits travel
  EXPECT_EQ(Calls(),
            Lines({"select(7)", "send_command(0x11f, 2, 0, 5000)", "receive_reply(5000)"}));
  fake::Reply(0, 0);
  EXPECT_EQ(_SetDoorStatus(kMachine, 0), 0);
  EXPECT_EQ(Error(), 5);
}

}  // namespace
}  // namespace tolva::testing_admin
