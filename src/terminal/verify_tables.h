// The verify tables that turn a record's verify index into the verify mode
// handed to the host, and the two encodings built on them.
#pragma once

#include <cstdint>
#include <span>

namespace tolva {

using VerifyTable = std::span<const int32_t>;

extern const VerifyTable kVG16;
extern const VerifyTable kVG19;
extern const VerifyTable kVF1;
extern const VerifyTable kA10;
extern const VerifyTable kB10;
extern const VerifyTable kA9;
extern const VerifyTable kB9;
extern const VerifyTable kT15;

// An index beyond the table has no verify mode: 0.
int32_t VerifyEntry(VerifyTable table, uint32_t index);

// The plain encoding: the multiple of 50 in the verify byte passes through,
// only the remainder is translated.
int32_t PlainVerifyMode(VerifyTable table, uint32_t verify_byte);

// The extended encoding: the table entry of the low nibble, then two
// extension values. Parts are added, not or-ed, as the terminals do.
int32_t ExtendedVerifyMode(VerifyTable table, uint32_t verify_byte, uint32_t high,
                           uint32_t extension);

// What a nonzero attendance status adds to the verify mode.
int32_t StatusOffset(uint32_t status);

// The verify-mode part that encodes a status: its offset plus status x 256.
inline int32_t StatusPart(uint32_t status) {
  return StatusOffset(status) + static_cast<int32_t>(status * 256);
}

}  // namespace tolva
