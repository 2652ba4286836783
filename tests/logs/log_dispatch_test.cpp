// Every row of the dispatch table: family and version to the read variant
// and decoder of each log.
#include "logs/log_dispatch.h"

#include <gtest/gtest.h>

#include "logs/general_decoders.h"
#include "logs/super_decoders.h"

namespace tolva::logs {
namespace {

// Pins the mapping from terminal family and version to log formats. Each table row is looked up
// through FindLogDispatch, and the record size, decoder and read flags found are compared for the
// general and the super log. Both logs share one acknowledge and one two-block expectation, so a
// family whose logs came to differ would need separate fields here.
struct DispatchCase {
  int32_t type, version;
  uint32_t general_size;
  GeneralDecoder general;
  uint32_t super_size;
  SuperDecoder super;
  bool acknowledge, two_blocks;  // the same for both logs of every family
};

// Neighbouring versions pin the splits: 0x0F and 0x10 in family 7, 0x7FF and 0x800 in family 10,
// 0x1FF and 0x200 in family 3. In family 3 the single versions 0x221 and 0x312 must win over the
// range around them, since 0x200 and 0x400 both get DecodeG13TFormN.
const DispatchCase kDispatchCases[] = {
    {0, 0, 8, DecodeG8, 12, DecodeS12, true, false},
    {12, 0x300, 8, DecodeG8, 12, DecodeS12, true, false},
    {1, 0, 8, DecodeG8F1, 12, DecodeS12, false, false},
    {2, 0x12, 13, DecodeG13EWithVG16, 20, DecodeS20WWithT16, true, false},
    {2, 0x13, 9, DecodeG9N, 12, DecodeS1227WithT16, true, false},
    {2, 0x312, 9, DecodeG9N, 12, DecodeS1227WithT16, true, false},
    {3, 0x312, 13, DecodeG13EWithVG19, 20, DecodeS20WWithT20, true, false},
    {3, 0x221, 12, DecodeG12M, 12, DecodeS1227WithT24, true, false},
    {3, 0x200, 13, DecodeG13TFormN, 12, DecodeS1227WithT24, true, false},
    {3, 0x400, 13, DecodeG13TFormN, 12, DecodeS1227WithT24, true, false},
    {3, 0x1FF, 9, DecodeG9T, 12, DecodeS1227WithT20, true, false},
    {3, 0x12, 9, DecodeG9T, 12, DecodeS1227WithT20, true, false},
    {4, 0, 9, DecodeG9L, 12, DecodeS1227M, true, false},
    {5, 0, 8, DecodeG8L, 16, DecodeS16M, true, false},
    {6, 0, 8, DecodeG8L, 12, DecodeS12M, true, false},
    {7, 0x0F, 12, DecodeGF7Short, 16, DecodeSF7Short, true, true},
    {7, 0x10, 16, DecodeGF7Long, 20, DecodeSF7Long, true, true},
    {8, 1, 16, DecodeGF8Version1, 24, DecodeSF8Version1, true, true},
    {8, 0, 12, DecodeGF8, 16, DecodeSF8, true, true},
    {8, 2, 12, DecodeGF8, 16, DecodeSF8, true, true},
    {9, 0, 12, DecodeG12B, 12, DecodeS1220, true, false},
    {10, 0x800, 9, DecodeG9TType10, 12, DecodeS1227WithT20, true, false},
    {10, 0x7FF, 9, DecodeG9X, 12, DecodeS1227WithT20, true, false},
    {11, 0, 13, DecodeG13TFormX, 12, DecodeS1227WithT24, true, false},
};

TEST(LogDispatch, EveryFamilyAndVersion) {
  for (const DispatchCase& c : kDispatchCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " version " << std::hex << c.version);
    const LogDispatchRow& row = FindLogDispatch(c.type, c.version);
    EXPECT_EQ(row.General.Read.RecordSize, c.general_size);
    // Comparing the decoder as well as the size tells equal sizes apart: DecodeG9T and DecodeG9X
    // both go with 9 bytes.
    EXPECT_EQ(row.General.Decode, c.general);
    EXPECT_EQ(row.Super.Read.RecordSize, c.super_size);
    EXPECT_EQ(row.Super.Decode, c.super);
    EXPECT_EQ(row.General.Read.Acknowledge, c.acknowledge);
    EXPECT_EQ(row.Super.Read.Acknowledge, c.acknowledge);
    EXPECT_EQ(row.General.Read.TwoBlocks, c.two_blocks);
    EXPECT_EQ(row.Super.Read.TwoBlocks, c.two_blocks);
  }
}

}  // namespace
}  // namespace tolva::logs
