// Every general-log decoder against records built by hand from the layouts.
#include "logs/general_decoders.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "logs/log_dispatch.h"
#include "support/bytes.h"

namespace tolva::logs {
namespace {

using testing_support::Record;

constexpr int32_t kMachine = 7;
// 2024-02-29 13:45:30.
constexpr uint32_t kTime = 762529530;
constexpr int32_t kRawTime = static_cast<int32_t>(kTime);

struct GeneralCase {
  const char* name;
  GeneralDecoder decode;
  std::vector<uint8_t> record;
  int32_t line;
  int32_t extended_flag;
  int32_t terminal, enroll_number, enroll_terminal;
  std::optional<int32_t> verify_mode;  // none: p4 left unwritten
};

// The worked values, then the edges of every layout: tables indexed beyond
// their end, the -1 terminal markers, lines other than 0 and 1.
const GeneralCase kGeneralCases[] = {
    // G8: time, 16-bit enroll number, verify byte, extension byte.
    {"G8 plain 51", DecodeG8, Record().U32(kTime).U16(0xFFFE).U8(51).U8(9), 0, 0, kMachine, 65534,
     kMachine, 51},
    {"G8 plain 0", DecodeG8, Record().U32(kTime).U16(1).U8(0).U8(0), 0, 0, kMachine, 1, kMachine,
     23},
    {"G8 plain beyond VG16", DecodeG8, Record().U32(kTime).U16(1).U8(249).U8(0), 0, 0, kMachine, 1,
     kMachine, 200},
    {"G8 extended", DecodeG8, Record().U32(kTime).U16(1).U8(0x21).U8(2), 0, 1, kMachine, 1,
     kMachine, 131585},
    {"G8 ignores the line", DecodeG8, Record().U32(kTime).U16(1).U8(0).U8(0), 5, 0, kMachine, 1,
     kMachine, 23},
    // G8-F1: the whole verify byte indexes VF1.
    {"G8-F1 plain 11", DecodeG8F1, Record().U32(kTime).U16(2).U8(11).U8(0), 0, 0, kMachine, 2,
     kMachine, 15},
    {"G8-F1 plain 0", DecodeG8F1, Record().U32(kTime).U16(2).U8(0).U8(0), 0, 0, kMachine, 2,
     kMachine, 4},
    {"G8-F1 last VF1 entry", DecodeG8F1, Record().U32(kTime).U16(2).U8(41).U8(0), 0, 0, kMachine, 2,
     kMachine, 64},
    {"G8-F1 beyond VF1", DecodeG8F1, Record().U32(kTime).U16(2).U8(200).U8(0), 0, 0, kMachine, 2,
     kMachine, 0},
    {"G8-F1 extended", DecodeG8F1, Record().U32(kTime).U16(2).U8(0x21).U8(2), 0, 1, kMachine, 2,
     kMachine, 131585},
    // G8-L: time, enroll number, status byte, verify byte; by device line.
    {"G8-L line 0", DecodeG8L, Record().U32(kTime).U16(3).U8(7).U8(0x13), 0, 0, kMachine, 3,
     kMachine, 67432},
    {"G8-L line 0 status 6", DecodeG8L, Record().U32(kTime).U16(3).U8(6).U8(0x29), 0, 1, kMachine,
     3, kMachine, 7 + 50 + 6 * 256 + 2 * 65536},
    {"G8-L line 0 beyond A10", DecodeG8L, Record().U32(kTime).U16(3).U8(3).U8(0x0C), 0, 0, kMachine,
     3, kMachine, 150 + 3 * 256},
    {"G8-L line 1", DecodeG8L, Record().U32(kTime).U16(3).U8(7).U8(0x13), 1, 0, kMachine, 3,
     kMachine, 1},
    {"G8-L line 2", DecodeG8L, Record().U32(kTime).U16(3).U8(7).U8(0x13), 2, 0, kMachine, 3,
     kMachine, std::nullopt},
    // 9 bytes: time, word (27-bit enroll number, bits 27-31 extension), verify byte.
    // The word 0xB5ABCDEF: enroll 0x5ABCDEF, bits 27-31 = 22, 29-31 = 5, 27-28 = 2.
    {"G9-T plain", DecodeG9T, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x35), 0, 0, kRawTime,
     0x5ABCDEF, kMachine, 53},
    {"G9-T extended", DecodeG9T, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x35), 0, 1, kRawTime,
     0x5ABCDEF, kMachine, 11 + 3 * 256 + 22 * 65536},
    {"G9-T family 10 extended", DecodeG9TType10, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x35), 0, 1,
     kRawTime, 0x5ABCDEF, kMachine, 11 + 5 * 256 + 2 * 65536},
    {"G9-L line 0", DecodeG9L, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x73), 0, 0, kRawTime,
     0x5ABCDEF, kMachine, 3 + 100 + 7 * 256 + 22 * 65536},
    {"G9-L line 0 beyond A9", DecodeG9L, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x09), 0, 0,
     kRawTime, 0x5ABCDEF, kMachine, 22 * 65536},
    {"G9-L line 1", DecodeG9L, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x73), 1, 1, kRawTime,
     0x5ABCDEF, kMachine, 3},
    {"G9-L line 3", DecodeG9L, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x73), 3, 0, kRawTime,
     0x5ABCDEF, kMachine, std::nullopt},
    {"G9-X plain", DecodeG9X, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x35), 0, 0, kMachine,
     0x5ABCDEF, kMachine, 53},
    {"G9-X extended", DecodeG9X, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x35), 0, 1, kMachine,
     0x5ABCDEF, kMachine, 11 + 5 * 256 + 2 * 65536},
    {"G9-N plain VG16 tail", DecodeG9N, Record().U32(kTime).U32(0xB5ABCDEF).U8(66), 0, 0, kMachine,
     0x5ABCDEF, kMachine, 50},
    {"G9-N extended", DecodeG9N, Record().U32(kTime).U32(0xB5ABCDEF).U8(0x35), 0, 1, kMachine,
     0x5ABCDEF, kMachine, 11 + 3 * 256 + 2 * 65536},
    // G13-E: enroll number, word (27-bit terminal, bits 27-28 extension), time, verify byte.
    {"G13-E VG16 plain", DecodeG13EWithVG16,
     Record().U32(99999999).U32(0xF8123456).U32(kTime).U8(66), 0, 0, -1, 99999999, 0x123456, 50},
    {"G13-E VG19 plain", DecodeG13EWithVG19,
     Record().U32(99999999).U32(0xF8123456).U32(kTime).U8(66), 0, 0, -1, 99999999, 0x123456, 74},
    {"G13-E extended", DecodeG13EWithVG16,
     Record().U32(99999999).U32(0xF8123456).U32(kTime).U8(0x41), 0, 1, -1, 99999999, 0x123456,
     1 + 4 * 256 + 3 * 65536},
    // G13-T: time, word (27-bit enroll number, bits 27-31), verify byte, 32-bit value.
    // The word 0xC9234567: enroll 0x1234567, bits 27-31 = 25, 29-31 = 6, 27-28 = 1.
    {"G13-T plain beyond VG19", DecodeG13TFormN,
     Record().U32(kTime).U32(0xC9234567).U8(0x2F).U32(0xDEADBEEF), 0, 0, kMachine, 0x1234567,
     static_cast<int32_t>(0xDEADBEEF), 0},
    {"G13-T form N extended", DecodeG13TFormN, Record().U32(kTime).U32(0xC9234567).U8(0x2F).U32(5),
     0, 1, kMachine, 0x1234567, 5, 22 + 2 * 256 + 25 * 65536},
    {"G13-T form X extended", DecodeG13TFormX, Record().U32(kTime).U32(0xC9234567).U8(0x2F).U32(5),
     0, 1, kMachine, 0x1234567, 5, 22 + 6 * 256 + 1 * 65536},
    // G12-M: time, enroll number, mark byte, value, unused, verify byte.
    {"G12-M marked", DecodeG12M, Record().U32(kTime).U32(4321).U8(0x25).U8(0x99).Unused(1).U8(0x11),
     0, 0, kRawTime, 4321, 153, 25},
    {"G12-M extended", DecodeG12M,
     Record().U32(kTime).U32(4321).U8(0x25).U8(0x99).Unused(1).U8(0x11), 0, 1, kRawTime, 4321, 153,
     1 + 1 * 256 + 5 * 65536},
    {"G12-M unmarked", DecodeG12M,
     Record().U32(kTime).U32(4321).U8(0x0F).U8(0x99).Unused(1).U8(0x11), 0, 0, -1, 4321, 153, 25},
    // G12-B: time, word (20-bit enroll, verify mode, value, unused), value.
    {"G12-B", DecodeG12B, Record().U32(kTime).U32(0xF69ABCDE).U32(0x12345), 7, 1, 0x12345, 0xABCDE,
     6, 9},
    // Family 7 below 0x10: time, word (28-bit enroll, status), word (verify, ext, value).
    {"G-F7 short line 0", DecodeGF7Short, Record().U32(kTime).U32(0x7FEDCBA9).U32(0xABCDEF34), 0, 0,
     0xABCDEF, 0xFEDCBA9, kMachine, 3 + 100 + 7 * 256 + 3 * 65536},
    {"G-F7 short line 1", DecodeGF7Short, Record().U32(kTime).U32(0x7FEDCBA9).U32(0xABCDEF34), 1, 0,
     0xABCDEF, 0xFEDCBA9, kMachine, 3},
    {"G-F7 short line -1", DecodeGF7Short, Record().U32(kTime).U32(0x7FEDCBA9).U32(0xABCDEF34), -1,
     0, 0xABCDEF, 0xFEDCBA9, kMachine, std::nullopt},
    // Family 7 from 0x10: time, enroll, value, 24-bit value, word (status, verify, ext).
    {"G-F7 long line 0", DecodeGF7Long,
     Record().U32(kTime).U32(0x87654321).U8(0x42).U24(0x112233).U32(0xFFFFFA96), 0, 0, 0x112233,
     static_cast<int32_t>(0x87654321), 0x42, 7 + 50 + 6 * 256 + 10 * 65536},
    {"G-F7 long line 1", DecodeGF7Long,
     Record().U32(kTime).U32(0x87654321).U8(0x42).U24(0x112233).U32(0xFFFFFA96), 1, 0, 0x112233,
     static_cast<int32_t>(0x87654321), 0x42, 1},
    {"G-F7 long line 2", DecodeGF7Long,
     Record().U32(kTime).U32(0x87654321).U8(0x42).U24(0x112233).U32(0xFFFFFA96), 2, 0, 0x112233,
     static_cast<int32_t>(0x87654321), 0x42, std::nullopt},
    // Family 8: time, enroll, (version 1: value), attendance word.
    // 0xFFFFEB1D: status 5, verify 3, bits 7-8 = 2, bits 9-13 = 21, terminal all ones.
    {"G-F8 version 1", DecodeGF8Version1,
     Record().U32(kTime).U32(1234).U32(0x0BADF00D).U32(0xFFFFEB1D), 2, 1, -1, 1234, 0x0BADF00D,
     4 + 150 + 5 * 256 + 2 * 65536 + 21 * 262144},
    // 0x055E0078: terminal 0xABC, verify index 15 (beyond T15), status 0.
    {"G-F8", DecodeGF8, Record().U32(kTime).U32(1234).U32(0x055E0078), 2, 1, 0xABC, 1234, kMachine,
     0},
};

// The row that names a decoder gives its record size.
uint32_t RecordSizeOf(GeneralDecoder decode) {
  for (const LogDispatchRow& row : LogDispatchTable()) {
    if (row.General.Decode == decode) return row.General.Read.RecordSize;
  }
  return 0;
}

TEST(GeneralDecoders, EveryLayout) {
  const auto context = MachineContext::Allocate();
  ASSERT_TRUE(context);
  for (const GeneralCase& c : kGeneralCases) {
    SCOPED_TRACE(c.name);
    context->DeviceLine = c.line;
    context->GeneralLog.ExtendedVerifyFlag = c.extended_flag;
    // A copy of exactly the record's size: a decoder reading past it is caught
    // by the address sanitizer.
    ASSERT_EQ(c.record.size(), RecordSizeOf(c.decode));
    const std::vector<uint8_t> exact(c.record);
    const GeneralLogEntry entry = c.decode(exact.data(), DecodeInput{*context, kMachine});
    EXPECT_EQ(entry.Terminal, c.terminal);
    EXPECT_EQ(entry.EnrollNumber, c.enroll_number);
    EXPECT_EQ(entry.EnrollTerminal, c.enroll_terminal);
    EXPECT_EQ(entry.HasVerifyMode, c.verify_mode.has_value());
    if (c.verify_mode) {
      EXPECT_EQ(entry.VerifyMode, *c.verify_mode);
    }
    EXPECT_EQ(entry.Time, kTime);
  }
}

}  // namespace
}  // namespace tolva::logs
