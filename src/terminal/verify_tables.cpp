/*
 * Translates verify indexes and attendance statuses into parts of a verify mode by table lookup.
 * The plain and extended encodings both go through VerifyEntry, which turns an index past the end
 * of a table into 0, so tables may differ in length.
 */
#include "terminal/verify_tables.h"

#include <array>

namespace tolva {
namespace {

constexpr std::array<int32_t, 20> kVG16Entries{23, 1, 2, 3, 10, 11, 12, 13, 14, 20,
                                               21, 4, 5, 6, 7,  22, 0,  0,  0,  0};
constexpr std::array<int32_t, 19> kVG19Entries{23, 1, 2, 3, 10, 11, 12, 13, 14, 20,
                                               21, 4, 5, 6, 7,  22, 24, 25, 0};
constexpr std::array<int32_t, 44> kVF1Entries{
    4,  1,  2,  3,  10, 11, 12, 13, 14, 20, 21, 15, 23, 24, 25, 26, 27, 40, 41, 42, 43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 0,  0};
constexpr std::array<int32_t, 10> kA10Entries{0, 0, 1, 4, 3, 1, 2, 6, 5, 7};
constexpr std::array<int32_t, 10> kB10Entries{0, 0, 1, 1, 3, 1, 2, 3, 1, 1};
// These nine entries are kA10 without its first one, so index 2 here and index 3 there both give
// 4. kB9 and kB10 are related the same way.
constexpr std::array<int32_t, 9> kA9Entries{0, 1, 4, 3, 1, 2, 6, 5, 7};
constexpr std::array<int32_t, 9> kB9Entries{0, 1, 1, 3, 1, 2, 3, 1, 1};
constexpr std::array<int32_t, 15> kT15Entries{0, 0, 1, 4, 3, 1, 2, 6, 5, 7, 30, 31, 32, 33, 34};

struct StatusOffsetEntry {
  uint32_t status;
  int32_t offset;
};
// Any other nonzero status adds kOtherStatusOffset; status 0 adds nothing.
constexpr std::array<StatusOffsetEntry, 3> kStatusOffsets{{{0, 0}, {6, 50}, {7, 100}}};
constexpr int32_t kOtherStatusOffset = 150;

}  // namespace

const VerifyTable kVG16{kVG16Entries};
const VerifyTable kVG19{kVG19Entries};
const VerifyTable kVF1{kVF1Entries};
const VerifyTable kA10{kA10Entries};
const VerifyTable kB10{kB10Entries};
const VerifyTable kA9{kA9Entries};
const VerifyTable kB9{kB9Entries};
const VerifyTable kT15{kT15Entries};

int32_t VerifyEntry(VerifyTable table, uint32_t index) {
  return index < table.size() ? table[index] : 0;
}

int32_t PlainVerifyMode(VerifyTable table, uint32_t verify_byte) {
  // With kA10, byte 107 splits into 100 and index 7, whose entry is 6, giving 106.
  return static_cast<int32_t>(verify_byte / 50 * 50) + VerifyEntry(table, verify_byte % 50);
}

int32_t ExtendedVerifyMode(VerifyTable table, uint32_t verify_byte, uint32_t high,
                           uint32_t extension) {
  // With kA9, byte 0x12, high 2 and extension 1 give 4 + 512 + 65536 = 66052; the byte's high
  // nibble is dropped.
  return VerifyEntry(table, verify_byte & 0xF) + static_cast<int32_t>(high * 256) +
         static_cast<int32_t>(extension * 65536);
}

int32_t StatusOffset(uint32_t status) {
  // Status 0 needs its own row, or it would fall through to 150 as status 3 does.
  for (const StatusOffsetEntry& entry : kStatusOffsets) {
    if (entry.status == status) return entry.offset;
  }
  return kOtherStatusOffset;
}

}  // namespace tolva
