#include <gtest/gtest.h>

#include "connection/identify_device.h"
#include "frame/machine_context.h"

namespace tolva {
namespace {

struct IdentificationCase {
  uint32_t code;
  int32_t type;
  int32_t version;
};

TEST(Identification, EveryRowOfTheTable) {
  // Starting from type 0, version 0x77 so that "unchanged" is visible.
  const IdentificationCase cases[] = {
      {0x00050100, 2, 0x5},  {0x03122960, 3, 0x312},   {0x00012962, 4, 0x1},
      {0x00002910, 5, 0x77},                         // exact match leaves the version
      {0x00002912, 6, 0x77}, {0x00012910, 7, 0x00},  // the 24-bit row overrides the exact one
      {0x12012910, 7, 0x12}, {0x00083600, 8, 0x8},     {0x00021005, 9, 0x2},
      {0x0003A300, 10, 0x3}, {0xFFFFA500, 11, 0xFFFF}, {0x00000000, 0, 0x77},  // no row: unchanged
      {0x00012912, 0, 0x77},  // neither exact 0x2912 nor 24-bit 0x012910
      {0x00102910, 0, 0x77}, {0x00000001, 0, 0x77},
  };
  for (const IdentificationCase& c : cases) {
    auto context = MachineContext::Allocate();
    context->DeviceVersion = 0x77;
    ApplyIdentification(*context, c.code);
    EXPECT_EQ(context->DeviceType, c.type) << std::hex << c.code;
    EXPECT_EQ(context->DeviceVersion, c.version) << std::hex << c.code;
  }
}

TEST(Identification, UnknownCodeKeepsAnEarlierType) {
  auto context = MachineContext::Allocate();
  context->DeviceType = 1;
  ApplyIdentification(*context, 0x12345678);
  EXPECT_EQ(context->DeviceType, 1);
}

}  // namespace
}  // namespace tolva
