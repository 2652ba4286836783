// Every super-log decoder against records built by hand from the layouts.
#include "logs/super_decoders.h"

#include <gtest/gtest.h>

#include <vector>

#include "logs/log_dispatch.h"
#include "support/bytes.h"

namespace tolva::logs {
namespace {

using testing_support::Record;

constexpr int32_t kMachine = 7;
constexpr uint32_t kTime = 762529530;  // 2024-02-29 13:45:30
constexpr int32_t M = kMachine;

struct SuperCase {
  const char* name;
  SuperDecoder decode;
  std::vector<uint8_t> record;
  int32_t terminal, manager, manager_terminal, target, target_terminal, manipulation, backup;
};

const SuperCase kSuperCases[] = {
    // S12: time, manager, target (16-bit), backup number, raw code, unused.
    {"S12", DecodeS12, Record().U32(kTime).U16(0xFFFE).U16(0x0102).U8(2).U8(4).Unused(2), M, 65534,
     M, 0x0102, M, 4, 2},
    {"S12 raw 0", DecodeS12, Record().U32(kTime).U16(1).U16(2).U8(3).U8(0).Unused(2), M, 1, M, 2, M,
     0, 3},
    {"S12 last T16 entry", DecodeS12, Record().U32(kTime).U16(1).U16(2).U8(3).U8(15).Unused(2), M,
     1, M, 2, M, 13, 3},
    {"S12 beyond T16", DecodeS12, Record().U32(kTime).U16(1).U16(2).U8(3).U8(16).Unused(2), M, 1, M,
     2, M, 255, 3},
    // S12-27: time, word (27-bit manager, backup), word (27-bit target, raw code).
    {"S12-27 T16", DecodeS1227WithT16, Record().U32(kTime).U32(0xFFFFFFFF).U32(0x79234567), M,
     0x7FFFFFF, M, 0x1234567, M, 13, 31},
    {"S12-27 T16 beyond", DecodeS1227WithT16, Record().U32(kTime).U32(0x0800000A).U32(0x9800000B),
     M, 10, M, 11, M, 255, 1},
    {"S12-27 T20", DecodeS1227WithT20, Record().U32(kTime).U32(0x0800000A).U32(0x9800000B), M, 10,
     M, 11, M, 17, 1},
    {"S12-27 T20 beyond", DecodeS1227WithT20, Record().U32(kTime).U32(0x0800000A).U32(0xA800000B),
     M, 10, M, 11, M, 255, 1},
    {"S12-27 T24", DecodeS1227WithT24, Record().U32(kTime).U32(0x0800000A).U32(0xA800000B), M, 10,
     M, 11, M, 19, 1},
    {"S12-27 T24 zero tail", DecodeS1227WithT24,
     Record().U32(kTime).U32(0x0800000A).U32(0xB000000B), M, 10, M, 11, M, 0, 1},
    {"S12-27 T24 beyond", DecodeS1227WithT24, Record().U32(kTime).U32(0x0800000A).U32(0xF800000B),
     M, 10, M, 11, M, 255, 1},
    // S12-27M: the map, and the raw code overriding the backup number.
    {"S12-27M raw 11", DecodeS1227M, Record().U32(kTime).U32(0x18000005).U32(0x58000006), M, 5, M,
     6, M, 6, 10},
    {"S12-27M raw 9", DecodeS1227M, Record().U32(kTime).U32(0x18000005).U32(0x48000006), M, 5, M, 6,
     M, 255, 3},
    {"S12-27M raw 8", DecodeS1227M, Record().U32(kTime).U32(0x18000005).U32(0x40000006), M, 5, M, 6,
     M, 3, 13},
    // S16-M: time, manager, raw code, unused, target, backup, unused.
    {"S16-M raw 12", DecodeS16M,
     Record().U32(kTime).U16(100).U8(12).Unused(1).U16(200).U8(4).Unused(5), M, 100, M, 200, M, 7,
     13},
    {"S16-M beyond the map", DecodeS16M,
     Record().U32(kTime).U16(100).U8(200).Unused(1).U16(200).U8(4).Unused(5), M, 100, M, 200, M,
     255, 4},
    // S12-M: time, manager, raw code, backup, target, unused.
    {"S12-M raw 7", DecodeS12M, Record().U32(kTime).U16(100).U8(7).U8(4).U16(200).Unused(2), M, 100,
     M, 200, M, 3, 10},
    {"S12-M raw 32 outside family 8", DecodeS12M,
     Record().U32(kTime).U16(100).U8(32).U8(4).U16(200).Unused(2), M, 100, M, 200, M, 3, 4},
    // S20-W: manager, word (terminal, backup), target, word (terminal, raw code), time.
    {"S20-W T16", DecodeS20WWithT16,
     Record().U32(0x89ABCDEF).U32(0x48000123).U32(99999999).U32(0x1FFFFFFF).U32(kTime), M,
     static_cast<int32_t>(0x89ABCDEF), 0x123, 99999999, 0x7FFFFFF, 3, 9},
    {"S20-W T16 beyond", DecodeS20WWithT16,
     Record().U32(1).U32(0x48000123).U32(2).U32(0x8FFFFFFF).U32(kTime), M, 1, 0x123, 2, 0x7FFFFFF,
     255, 9},
    {"S20-W T20", DecodeS20WWithT20,
     Record().U32(1).U32(0x48000123).U32(2).U32(0x8FFFFFFF).U32(kTime), M, 1, 0x123, 2, 0x7FFFFFF,
     15, 9},
    // S12-20: time, word (20-bit manager, manipulation), word (20-bit target, backup).
    {"S12-20", DecodeS1220, Record().U32(kTime).U32(0xABCFFFFF).U32(0xFED12345), M, 0xFFFFF, M,
     0x12345, M, 0xABC, 0xFED},
    // Family 7 below 0x10: time, manager, raw code, backup, unused, target.
    {"S-F7 short", DecodeSF7Short, Record().U32(kTime).U32(70000).U8(5).U8(4).Unused(2).U32(80000),
     M, 70000, M, 80000, M, 9, 4},
    // Family 7 from 0x10: time, manager, terminal, raw, backup, unused, target, terminal, unused.
    {"S-F7 long", DecodeSF7Long,
     Record().U32(kTime).U32(70000).U8(0x21).U8(11).U8(1).Unused(1).U32(80000).U8(0x22).Unused(3),
     M, 70000, 0x21, 80000, 0x22, 6, 10},
    // Family 8 version 1: time, manager, terminal, target, terminal, raw, backup, unused.
    {"S-F8 version 1 raw 33", DecodeSF8Version1,
     Record().U32(kTime).U32(1).U32(0x10000).U32(2).U32(0x20000).U8(33).U8(2).Unused(2), M, 1,
     0x10000, 2, 0x20000, 14, 14},
    // Family 8: time, manager, target, raw, backup, unused.
    {"S-F8 raw 32", DecodeSF8, Record().U32(kTime).U32(1).U32(2).U8(32).U8(5).Unused(2), M, 1, M, 2,
     M, 3, 14},
    {"S-F8 raw 12", DecodeSF8, Record().U32(kTime).U32(1).U32(2).U8(12).U8(5).Unused(2), M, 1, M, 2,
     M, 7, 13},
    {"S-F8 beyond the map", DecodeSF8, Record().U32(kTime).U32(1).U32(2).U8(34).U8(5).Unused(2), M,
     1, M, 2, M, 255, 5},
};

uint32_t RecordSizeOf(SuperDecoder decode) {
  for (const LogDispatchRow& row : LogDispatchTable()) {
    if (row.Super.Decode == decode) return row.Super.Read.RecordSize;
  }
  return 0;
}

TEST(SuperDecoders, EveryLayout) {
  const auto context = MachineContext::Allocate();
  ASSERT_TRUE(context);
  for (const SuperCase& c : kSuperCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.record.size(), RecordSizeOf(c.decode));
    const std::vector<uint8_t> exact(c.record);
    const SuperLogEntry entry = c.decode(exact.data(), DecodeInput{*context, kMachine});
    EXPECT_EQ(entry.Terminal, c.terminal);
    EXPECT_EQ(entry.Manager, c.manager);
    EXPECT_EQ(entry.ManagerTerminal, c.manager_terminal);
    EXPECT_EQ(entry.Target, c.target);
    EXPECT_EQ(entry.TargetTerminal, c.target_terminal);
    EXPECT_EQ(entry.Manipulation, c.manipulation);
    EXPECT_EQ(entry.BackupNumber, c.backup);
    EXPECT_EQ(entry.Time, kTime);
  }
}

}  // namespace
}  // namespace tolva::logs
