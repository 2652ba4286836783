#include "handlers/logs/wire.h"

#include <algorithm>
#include <array>

namespace tolvasim::logs {
namespace {

// ---- Tables the families translate through ---------------------------------

struct Table {
  // Points at a static array. The size may be smaller than the array's, which lets one array serve
  // several tables.
  const uint32_t* entries;
  uint32_t size;
};

// In this table and those below, the index is what a record stores and the entry is what the host
// reads. Where an entry repeats, several indexes mean the same value, and the search from value to
// index takes the first.
constexpr uint32_t kVG16[] = {23, 1, 2, 3, 10, 11, 12, 13, 14, 20, 21, 4, 5, 6, 7, 22, 0, 0, 0, 0};
constexpr uint32_t kVG19[] = {23, 1, 2, 3, 10, 11, 12, 13, 14, 20, 21, 4, 5, 6, 7, 22, 24, 25, 0};
constexpr uint32_t kVF1[] = {4,  1,  2,  3,  10, 11, 12, 13, 14, 20, 21, 15, 23, 24, 25,
                             26, 27, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
                             53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 0,  0};
constexpr uint32_t kA10[] = {0, 0, 1, 4, 3, 1, 2, 6, 5, 7};
constexpr uint32_t kB10[] = {0, 0, 1, 1, 3, 1, 2, 3, 1, 1};
constexpr uint32_t kA9[] = {0, 1, 4, 3, 1, 2, 6, 5, 7};
constexpr uint32_t kB9[] = {0, 1, 1, 3, 1, 2, 3, 1, 1};
constexpr uint32_t kT15[] = {0, 0, 1, 4, 3, 1, 2, 6, 5, 7, 30, 31, 32, 33, 34};
constexpr uint32_t kManipulations[] = {0,  3,  3,  3,  4,  4,  4,  5,  6,  7,  8, 9,
                                       10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0};

// The length comes from the array's type, so it follows when entries are added or removed.
template <size_t N>
constexpr Table Of(const uint32_t (&entries)[N]) {
  return {entries, static_cast<uint32_t>(N)};
}
constexpr Table kNoTable{nullptr, 0};
// Three prefixes of one array, a longer one reaching higher codes: 16 entries end at 13, 20 end at
// 17, and 24 add 18, 19 and two zeros.
constexpr Table kT16{kManipulations, 16};
constexpr Table kT20{kManipulations, 20};
constexpr Table kT24{kManipulations, 24};

// An index past the end reads as 0 instead of running off the array.
uint32_t Entry(Table table, uint32_t index) {
  return index < table.size ? table.entries[index] : 0;
}

// The first index below limit whose entry is value; 0 when there is none.
uint32_t IndexOf(Table table, uint32_t value, uint32_t limit) {
  // limit is the number of indexes the record's field can express, so an entry beyond it counts as
  // absent.
  for (uint32_t i = 0; i < std::min(table.size, limit); ++i) {
    if (table.entries[i] == value) return i;
  }
  // Index 0 is a real entry as well, so a method missing from the table is stored as the first
  // one: 99 under kVG16 becomes index 0 and reads back as 23.
  return 0;
}

constexpr uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// Added to the verify mode the host reads where the family stores a status. Values 1 to 5 and
// those above 7 share the 150.
uint32_t StatusOffset(uint32_t status) {
  switch (status) {
    case 0:
      return 0;
    case 6:
      return 50;
    case 7:
      return 100;
    default:
      return 150;
  }
}

// The code map of the families that translate raw manipulation codes by
// map, and the raw codes that also name the backup number.
constexpr uint32_t kUnmapped = 255;
struct MapEntry {
  uint32_t raw, host;
};
// Raw codes 6, 7, 8, 23 and 32 all give 3, so the way back from host code to raw code needs a
// choice, which StoredCodeOf makes.
constexpr MapEntry kCodeMap[] = {{5, 9},  {6, 3},   {7, 3},   {8, 3},  {10, 5}, {11, 6}, {12, 7},
                                 {13, 8}, {14, 10}, {20, 13}, {23, 3}, {32, 3}, {33, 14}};
// One more than the highest raw code in the map, and the bound of the search in StoredCodeOf. A
// new entry above 33 needs it raised.
constexpr uint32_t kCodeMapSize = 34;

uint32_t MapCode(uint32_t raw) {
  for (const MapEntry& entry : kCodeMap) {
    if (entry.raw == raw) return entry.host;
  }
  return kUnmapped;
}

// The stored backup number counts only for raw codes that do not imply their own: 4 stored beside
// raw 11 reads as 10, beside raw 10 as 4.
uint32_t BackupAfter(uint32_t raw, uint32_t stored, bool family8) {
  if (raw == 7 || raw == 11) return 10;
  if (raw == 8 || raw == 12) return 13;
  if (family8 && (raw == 32 || raw == 33)) return 14;
  return stored;
}

// ---- General layouts --------------------------------------------------------

enum class Coding : uint8_t {
  Flag,     // plain (multiple of 50 + table) or extended (table + H x 256 + X x 65536)
  Family1,  // plain: the whole byte indexes VF1; extended as Flag
  Line,     // by the host's device line: line 0 table + status + X, line 1 table
  Nibble,   // the verify mode itself, four bits
  Family8,  // T15 + status + two extension fields
};

enum class Source : uint8_t {
  Machine,        // the host's own number
  RawTime,        // the record's time word, undecoded
  MinusOne,       // none
  MarkedRawTime,  // the time word when the record is marked, else none
  Field,          // a field of the record
  Field8,         // family 8's terminal field: all ones for none
};

// The widths serve as masks when encoding and as limits in WidthsOf; a width of 0 leaves no bits,
// so that field is stored as 0. The size must equal the bytes EncodeGeneral appends for the
// layout, because readers cut the log into records by it.
struct GeneralInfo {
  uint32_t size;
  uint32_t enroll_bits;
  Coding coding;
  Table table;  // line 0 table for Line
  Table line1;
  uint32_t high_bits;  // H in the extended form
  uint32_t ext_bits;   // X
  uint32_t status_bits;
  Source terminal;
  uint32_t terminal_bits;
  Source enroll_terminal;
  uint32_t enroll_terminal_bits;
};

// Indexed by GeneralLayout.
const GeneralInfo kGeneral[] = {
    {8, 16, Coding::Flag, Of(kVG16), kNoTable, 4, 8, 0, Source::Machine, 0, Source::Machine, 0},
    {8, 16, Coding::Family1, Of(kVG16), kNoTable, 4, 8, 0, Source::Machine, 0, Source::Machine, 0},
    {8, 16, Coding::Line, Of(kA10), Of(kB10), 0, 4, 8, Source::Machine, 0, Source::Machine, 0},
    {9, 27, Coding::Flag, Of(kVG19), kNoTable, 4, 5, 0, Source::RawTime, 0, Source::Machine, 0},
    {9, 27, Coding::Flag, Of(kVG19), kNoTable, 3, 2, 0, Source::RawTime, 0, Source::Machine, 0},
    {9, 27, Coding::Line, Of(kA9), Of(kB9), 0, 5, 4, Source::RawTime, 0, Source::Machine, 0},
    {9, 27, Coding::Flag, Of(kVG16), kNoTable, 3, 2, 0, Source::Machine, 0, Source::Machine, 0},
    {9, 27, Coding::Flag, Of(kVG16), kNoTable, 4, 2, 0, Source::Machine, 0, Source::Machine, 0},
    {13, 32, Coding::Flag, Of(kVG16), kNoTable, 4, 2, 0, Source::MinusOne, 0, Source::Field, 27},
    {13, 32, Coding::Flag, Of(kVG19), kNoTable, 4, 2, 0, Source::MinusOne, 0, Source::Field, 27},
    {13, 27, Coding::Flag, Of(kVG19), kNoTable, 4, 5, 0, Source::Machine, 0, Source::Field, 32},
    {13, 27, Coding::Flag, Of(kVG19), kNoTable, 3, 2, 0, Source::Machine, 0, Source::Field, 32},
    {12, 32, Coding::Flag, Of(kVG19), kNoTable, 4, 4, 0, Source::MarkedRawTime, 0, Source::Field,
     8},
    {12, 20, Coding::Nibble, kNoTable, kNoTable, 0, 0, 0, Source::Field, 32, Source::Field, 4},
    {12, 28, Coding::Line, Of(kA10), Of(kB10), 0, 4, 4, Source::Field, 24, Source::Machine, 0},
    {16, 32, Coding::Line, Of(kA10), Of(kB10), 0, 4, 4, Source::Field, 24, Source::Field, 8},
    {16, 32, Coding::Family8, Of(kT15), kNoTable, 0, 2, 3, Source::Field8, 17, Source::Field, 32},
    {12, 32, Coding::Family8, Of(kT15), kNoTable, 0, 2, 3, Source::Field8, 17, Source::Machine, 0},
};

// There is no range check: the layout must be an enumerator that has a row in kGeneral.
const GeneralInfo& Info(GeneralLayout layout) { return kGeneral[static_cast<size_t>(layout)]; }

// The pieces of a record's verify mode as its family stores them.
struct VerifyParts {
  uint32_t index;     // into the table
  uint32_t multiple;  // plain form: the multiple of 50 the byte carries
  uint32_t high, extension, extension2, status;
};

// Fields are cut by dropping high bits, not by capping: an extension of 5 in a two-bit field
// becomes 1. Only the plain multiple is capped. Parts that a coding does not use stay 0.
VerifyParts PartsOf(const GeneralRecord& r, const GeneralInfo& info, bool extended) {
  VerifyParts parts{};
  parts.high = r.high & Mask(info.high_bits);
  parts.extension = r.extension & Mask(info.ext_bits);
  parts.status = r.status & Mask(info.status_bits);
  parts.extension2 = r.extension2 & 0x1F;
  switch (info.coding) {
    case Coding::Flag:
    case Coding::Family1:
      if (extended) {
        // The extended form leaves four bits for the index. The entries of kVG19 from index 16 on,
        // 24 and 25 among them, are therefore not found and fall back to index 0.
        parts.index = IndexOf(info.table, r.verify, 16);
      } else if (info.coding == Coding::Family1) {
        // The whole byte is the index here, so the multiple stays 0 and the status is not stored.
        parts.index = IndexOf(Of(kVF1), r.verify, 256);
      } else {
        // An index below 50 lets the byte be split again into multiple and index: index 4 with
        // status 2 gives 104. A status of 7 with the same index is capped at (255 - 4) / 50 = 5
        // and gives 254.
        parts.index = IndexOf(info.table, r.verify, 50);
        // The byte holds at most 255.
        parts.multiple = std::min(r.status, (255 - parts.index) / 50);
      }
      break;
    case Coding::Line:
    case Coding::Family8:
      parts.index = IndexOf(info.table, r.verify, 16);
      break;
    case Coding::Nibble:
      parts.index = r.verify & 0xF;
      break;
  }
  return parts;
}

// The verify byte of the layouts that keep H in its high nibble (or, plain,
// the multiple of 50 on top of the index).
uint8_t VerifyByte(const VerifyParts& parts, bool extended) {
  // The index is below 16 in this form, so it cannot reach into H: H 1 with index 4 gives 0x14.
  if (extended) return static_cast<uint8_t>(parts.high << 4 | parts.index);
  return static_cast<uint8_t>(parts.multiple * 50 + parts.index);
}

// Appends integers low byte first, whatever the byte order of the machine, after any bytes the
// vector already holds. Bits above the written width are dropped.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>& out) : out_(out) {}
  Bytes& U8(uint32_t v) { return Put(v, 1); }
  Bytes& U16(uint32_t v) { return Put(v, 2); }
  Bytes& U24(uint32_t v) { return Put(v, 3); }
  Bytes& U32(uint32_t v) { return Put(v, 4); }

 private:
  Bytes& Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t>& out_;
};

// An absent terminal is stored as 17 set bits in family 8 and as 0 elsewhere. Terminal 131071 in
// family 8 is therefore stored just like an absent one.
uint32_t TerminalField(const GeneralRecord& r, const GeneralInfo& info) {
  if (info.terminal == Source::Field8) {
    return r.terminal ? *r.terminal & Mask(17) : Mask(17);
  }
  return r.terminal.value_or(0) & Mask(info.terminal_bits);
}

uint32_t EnrollTerminalField(const GeneralRecord& r, const GeneralInfo& info) {
  return r.enroll_terminal.value_or(0) & Mask(info.enroll_terminal_bits);
}

// ---- Super layouts ----------------------------------------------------------

enum class Manipulation : uint8_t { Table, Map, Raw };

// raw_bits also fixes the code stored for an unknown manipulation, all bits set. That value has to
// stay outside the table or map: for five bits it is 31, while the longest table ends at index 23.
struct SuperInfo {
  uint32_t size;
  uint32_t id_bits;
  Manipulation coding;
  Table table;
  uint32_t raw_bits;
  uint32_t backup_bits;
  bool family8;
  bool terminals;  // whether the record carries the two terminal fields
  uint32_t terminal_bits;
};

// Indexed by SuperLayout.
const SuperInfo kSuper[] = {
    {12, 16, Manipulation::Table, kT16, 8, 8, false, false, 0},
    {12, 27, Manipulation::Table, kT16, 5, 5, false, false, 0},
    {12, 27, Manipulation::Table, kT20, 5, 5, false, false, 0},
    {12, 27, Manipulation::Table, kT24, 5, 5, false, false, 0},
    {12, 27, Manipulation::Map, kNoTable, 5, 5, false, false, 0},
    {16, 16, Manipulation::Map, kNoTable, 8, 8, false, false, 0},
    {12, 16, Manipulation::Map, kNoTable, 8, 8, false, false, 0},
    {20, 32, Manipulation::Table, kT16, 5, 5, false, true, 27},
    {20, 32, Manipulation::Table, kT20, 5, 5, false, true, 27},
    {12, 20, Manipulation::Raw, kNoTable, 12, 12, false, false, 0},
    {16, 32, Manipulation::Map, kNoTable, 8, 8, false, false, 0},
    {20, 32, Manipulation::Map, kNoTable, 8, 8, false, true, 8},
    {24, 32, Manipulation::Map, kNoTable, 8, 8, true, true, 32},
    {16, 32, Manipulation::Map, kNoTable, 8, 8, true, false, 0},
};

const SuperInfo& Info(SuperLayout layout) { return kSuper[static_cast<size_t>(layout)]; }

// The raw code a terminal stores for the record's manipulation, and the
// backup number it stores beside it.
struct StoredCode {
  uint32_t raw;
  uint32_t backup;
};

// Searches backwards from the host's code to a raw code. In the table and map codings a
// manipulation without a match is stored with all bits set, which the host view turns into 255.
StoredCode StoredCodeOf(const SuperRecord& r, const SuperInfo& info) {
  const uint32_t backup = r.backup & Mask(info.backup_bits);
  const uint32_t none = Mask(info.raw_bits);  // beyond every table and map: "no meaning"
  switch (info.coding) {
    case Manipulation::Table:
      for (uint32_t raw = 0; raw < info.table.size; ++raw) {
        if (info.table.entries[raw] == r.manipulation) return {raw, backup};
      }
      return {none, backup};
    case Manipulation::Map: {
      // Prefer a raw code whose backup rule keeps the record's backup number.
      std::optional<uint32_t> first;
      // Layouts with a five-bit code stop at raw 31, so 32 and 33 are tried only where eight bits
      // are stored.
      for (uint32_t raw = 0; raw < std::min(kCodeMapSize, none + 1); ++raw) {
        if (MapCode(raw) != r.manipulation) continue;
        // Code 3 stops at raw 6, which leaves the backup number alone. Code 6 has only raw 11,
        // which implies 10: with backup 4 the loop finds no exact fit, {11, 4} is stored, and the
        // host reads backup 10.
        if (BackupAfter(raw, backup, info.family8) == backup) return {raw, backup};
        if (!first) first = raw;
      }
      return {first.value_or(none), backup};
    }
    case Manipulation::Raw:
      // The host's code is stored as it is, cut to its width, so no value here is set aside for an
      // unknown one.
      return {r.manipulation & Mask(info.raw_bits), backup};
  }
  return {none, backup};
}

uint32_t Terminal(const std::optional<uint32_t>& value, const SuperInfo& info) {
  return value.value_or(0) & Mask(info.terminal_bits);
}

// ---- Families ---------------------------------------------------------------

enum class VersionRule : uint8_t { Any, Equal, AtLeast, Below };

// The version is ignored under Any, and a family's narrower rows must stand before its Any row.
// Family 3 at 0x221 meets its Equal row before the AtLeast 0x200 row that would also match; at
// 0x1FF it falls through to the family's last row.
struct FamilyRow {
  int family;  // -1: any
  VersionRule rule;
  uint32_t version;
  GeneralLayout general;
  SuperLayout super;
};

// First match wins.
constexpr FamilyRow kFamilies[] = {
    {1, VersionRule::Any, 0, GeneralLayout::Short8Family1, SuperLayout::Short12},
    {2, VersionRule::Equal, 0x12, GeneralLayout::Enroll13VG16, SuperLayout::Wide20T16},
    {2, VersionRule::Any, 0, GeneralLayout::Word9Two, SuperLayout::Word12T16},
    {3, VersionRule::Equal, 0x312, GeneralLayout::Enroll13VG19, SuperLayout::Wide20T20},
    {3, VersionRule::Equal, 0x221, GeneralLayout::Mark12, SuperLayout::Word12T24},
    {3, VersionRule::AtLeast, 0x200, GeneralLayout::Time13, SuperLayout::Word12T24},
    {3, VersionRule::Any, 0, GeneralLayout::Word9, SuperLayout::Word12T20},
    {4, VersionRule::Any, 0, GeneralLayout::Word9Status, SuperLayout::Word12Map},
    {5, VersionRule::Any, 0, GeneralLayout::Short8Status, SuperLayout::Short16Map},
    {6, VersionRule::Any, 0, GeneralLayout::Short8Status, SuperLayout::Short12Map},
    {7, VersionRule::Below, 0x10, GeneralLayout::Family7Short, SuperLayout::Family7Short},
    {7, VersionRule::Any, 0, GeneralLayout::Family7Long, SuperLayout::Family7Long},
    {8, VersionRule::Equal, 1, GeneralLayout::Family8Wide, SuperLayout::Family8Wide},
    {8, VersionRule::Any, 0, GeneralLayout::Family8, SuperLayout::Family8},
    {9, VersionRule::Any, 0, GeneralLayout::Packed12, SuperLayout::Packed12},
    {10, VersionRule::AtLeast, 0x800, GeneralLayout::Word9High, SuperLayout::Word12T20},
    {10, VersionRule::Any, 0, GeneralLayout::Word9HighVG16, SuperLayout::Word12T20},
    {11, VersionRule::Any, 0, GeneralLayout::Time13High, SuperLayout::Word12T24},
    {-1, VersionRule::Any, 0, GeneralLayout::Short8, SuperLayout::Short12},
};

bool Applies(const FamilyRow& row, const Identity& identity) {
  if (row.family != -1 && row.family != identity.family) return false;
  switch (row.rule) {
    case VersionRule::Any:
      return true;
    case VersionRule::Equal:
      return identity.version == row.version;
    case VersionRule::AtLeast:
      return identity.version >= row.version;
    case VersionRule::Below:
      return identity.version < row.version;
  }
  return false;
}

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// The sizes come from the same rows the encoders use, which keeps the cutting of records in step
// with their encoding. The result is filled by position, so the member order of LogFormats matters
// here.
LogFormats FormatsOf(const Identity& identity) {
  for (const FamilyRow& row : kFamilies) {
    if (!Applies(row, identity)) continue;
    const bool split = identity.family == 7 || identity.family == 8;
    return {row.general,          Info(row.general).size, row.super,
            Info(row.super).size, identity.family != 1,   split};
  }
  return {};  // the last row takes every family
}

// Each case must append exactly the size in the layout's row, or the records after it would be
// read at the wrong offset. Fields are masked before they are ORed into a shared word, so none
// spills into its neighbour. In the plain flag form the extension bits are still written, though
// the host view does not use them.
void EncodeGeneral(const GeneralRecord& r, GeneralLayout layout, bool extended,
                   std::vector<uint8_t>& out) {
  const GeneralInfo& info = Info(layout);
  const VerifyParts p = PartsOf(r, info, extended);
  const uint32_t enroll = r.enroll & Mask(info.enroll_bits);
  const uint32_t terminal = TerminalField(r, info);
  const uint32_t enroll_terminal = EnrollTerminalField(r, info);
  Bytes bytes(out);
  switch (layout) {
    case GeneralLayout::Short8:
    case GeneralLayout::Short8Family1:
      bytes.U32(r.time).U16(enroll);
      bytes.U8(extended || layout == GeneralLayout::Short8 ? VerifyByte(p, extended) : p.index);
      bytes.U8(p.extension);
      break;
    case GeneralLayout::Short8Status:
      bytes.U32(r.time).U16(enroll).U8(p.status).U8(p.extension << 4 | p.index);
      break;
    case GeneralLayout::Word9:
    case GeneralLayout::Word9Two:
      // The enroll number fills bits 0 to 26 and the extension starts at bit 27, with at most five
      // bits.
      bytes.U32(r.time).U32(enroll | p.extension << 27).U8(VerifyByte(p, extended));
      break;
    case GeneralLayout::Word9High:
    case GeneralLayout::Word9HighVG16:
      // H takes the top three bits of the word and the extension the two below, so the extended
      // verify byte needs only the index. Extension 2 with H 5 puts 0xB0000000 above the enroll
      // number.
      bytes.U32(r.time).U32(enroll | p.extension << 27 | p.high << 29);
      bytes.U8(extended ? p.index : VerifyByte(p, false));
      break;
    case GeneralLayout::Word9Status:
      bytes.U32(r.time).U32(enroll | p.extension << 27).U8(p.status << 4 | p.index);
      break;
    case GeneralLayout::Enroll13VG16:
    case GeneralLayout::Enroll13VG19:
      // The enroll number fills a word of its own here, so the extension sits above the 27-bit
      // enroll terminal instead.
      bytes.U32(enroll).U32(enroll_terminal | p.extension << 27).U32(r.time);
      bytes.U8(VerifyByte(p, extended));
      break;
    case GeneralLayout::Time13:
      bytes.U32(r.time).U32(enroll | p.extension << 27).U8(VerifyByte(p, extended));
      bytes.U32(enroll_terminal);
      break;
    case GeneralLayout::Time13High:
      bytes.U32(r.time).U32(enroll | p.extension << 27 | p.high << 29);
      bytes.U8(extended ? p.index : VerifyByte(p, false)).U32(enroll_terminal);
      break;
    case GeneralLayout::Mark12:
      // Only the fact that a terminal is named is stored, as bit 4 above the four-bit extension.
      // Its number is not, and the host view shows the time word for a marked record.
      bytes.U32(r.time).U32(enroll).U8((r.terminal ? 0x10 : 0) | p.extension);
      bytes.U8(enroll_terminal).U8(0).U8(VerifyByte(p, extended));
      break;
    case GeneralLayout::Packed12:
      // The middle word holds the enroll number in bits 0 to 19, the verify mode in 20 to 23 and
      // the enroll terminal in 24 to 27.
      bytes.U32(r.time).U32(enroll | p.index << 20 | enroll_terminal << 24).U32(terminal);
      break;
    case GeneralLayout::Family7Short:
      // The status fills the four bits above a 28-bit enroll number. The last word holds index,
      // extension and a 24-bit terminal, from low to high.
      bytes.U32(r.time).U32(enroll | p.status << 28);
      bytes.U32(p.index | p.extension << 4 | terminal << 8);
      break;
    case GeneralLayout::Family7Long:
      bytes.U32(r.time).U32(enroll).U8(enroll_terminal).U24(terminal);
      bytes.U32(p.status | p.index << 4 | p.extension << 8);
      break;
    case GeneralLayout::Family8Wide:
    case GeneralLayout::Family8: {
      bytes.U32(r.time).U32(enroll);
      if (layout == GeneralLayout::Family8Wide) bytes.U32(enroll_terminal);
      // From bit 0 up: three bits of status, four of index, two of extension and five of
      // extension2. Bit 14 stays clear and the terminal takes the top 17.
      bytes.U32(p.status | p.index << 3 | p.extension << 7 | p.extension2 << 9 | terminal << 15);
      break;
    }
  }
}

// Works from the parts, not from encoded bytes. With kVG16 in the plain form, method 10 and status
// 2 are stored as 104 and read as 2 * 50 + 10 = 110. In the extended form, method 10 with H 1 and
// extension 2 reads as 10 + 256 + 131072 = 131338. machine fills in where the record has no
// terminal field of its own.
HostGeneral HostViewOf(const GeneralRecord& r, GeneralLayout layout, bool extended, int32_t machine,
                       int32_t line) {
  const GeneralInfo& info = Info(layout);
  const VerifyParts p = PartsOf(r, info, extended);
  HostGeneral host{};
  host.enroll = Signed(r.enroll & Mask(info.enroll_bits));
  host.time = r.time;
  switch (info.terminal) {
    case Source::Machine:
      host.terminal = machine;
      break;
    case Source::RawTime:
      // The time word lands in the terminal as a signed number, so times from 2^31 on come out
      // negative.
      host.terminal = Signed(r.time);
      break;
    case Source::MinusOne:
      host.terminal = -1;
      break;
    case Source::MarkedRawTime:
      host.terminal = r.terminal ? Signed(r.time) : -1;
      break;
    case Source::Field:
      host.terminal = Signed(TerminalField(r, info));
      break;
    case Source::Field8: {
      const uint32_t field = TerminalField(r, info);
      // The 17 set bits that stand for an absent terminal become -1 again.
      host.terminal = field == Mask(17) ? -1 : Signed(field);
      break;
    }
  }
  host.enroll_terminal =
      info.enroll_terminal == Source::Field ? Signed(EnrollTerminalField(r, info)) : machine;
  const uint32_t x = p.extension * 65536;
  switch (info.coding) {
    case Coding::Flag:
      host.verify_mode = Signed(extended ? Entry(info.table, p.index) + p.high * 256 + x
                                         : p.multiple * 50 + Entry(info.table, p.index));
      break;
    case Coding::Family1:
      host.verify_mode = Signed(extended ? Entry(info.table, p.index) + p.high * 256 + x
                                         : Entry(Of(kVF1), p.index));
      break;
    case Coding::Line:
      if (line == 0) {
        host.verify_mode =
            Signed(Entry(info.table, p.index) + StatusOffset(p.status) + p.status * 256 + x);
      } else if (line == 1) {
        host.verify_mode = Signed(Entry(info.line1, p.index));
      }
      break;
    case Coding::Nibble:
      host.verify_mode = Signed(p.index);
      break;
    case Coding::Family8:
      // The parts do not overlap: table value and offset reach at most 34 + 150 = 184, the status
      // takes bits 8 to 10, the two-bit extension starts at bit 16 and extension2 at bit 18.
      host.verify_mode = Signed(Entry(info.table, p.index) + StatusOffset(p.status) +
                                p.status * 256 + x + p.extension2 * 262144);
      break;
  }
  return host;
}

// As in EncodeGeneral, each case must append the size in its row, and the written zeros fill the
// record up to it. Where a code shares a word with an id, the widths add up to 32: 27 and 5 bits,
// or 20 and 12.
void EncodeSuper(const SuperRecord& r, SuperLayout layout, std::vector<uint8_t>& out) {
  const SuperInfo& info = Info(layout);
  const StoredCode code = StoredCodeOf(r, info);
  const uint32_t manager = r.manager & Mask(info.id_bits);
  const uint32_t target = r.target & Mask(info.id_bits);
  const uint32_t manager_terminal = Terminal(r.manager_terminal, info);
  const uint32_t target_terminal = Terminal(r.target_terminal, info);
  Bytes bytes(out);
  switch (layout) {
    case SuperLayout::Short12:
      bytes.U32(r.time).U16(manager).U16(target).U8(code.backup).U8(code.raw).U16(0);
      break;
    case SuperLayout::Word12T16:
    case SuperLayout::Word12T20:
    case SuperLayout::Word12T24:
    case SuperLayout::Word12Map:
      bytes.U32(r.time).U32(manager | code.backup << 27).U32(target | code.raw << 27);
      break;
    case SuperLayout::Short16Map:
      bytes.U32(r.time).U16(manager).U8(code.raw).U8(0).U16(target).U8(code.backup);
      bytes.U8(0).U32(0);
      break;
    case SuperLayout::Short12Map:
      bytes.U32(r.time).U16(manager).U8(code.raw).U8(code.backup).U16(target).U16(0);
      break;
    case SuperLayout::Wide20T16:
    case SuperLayout::Wide20T20:
      // The 32-bit ids leave no room in their own words, so the backup number sits above the
      // manager's terminal and the raw code above the target's. The time comes last in this
      // layout.
      bytes.U32(manager).U32(manager_terminal | code.backup << 27);
      bytes.U32(target).U32(target_terminal | code.raw << 27).U32(r.time);
      break;
    case SuperLayout::Packed12:
      bytes.U32(r.time).U32(manager | code.raw << 20).U32(target | code.backup << 20);
      break;
    case SuperLayout::Family7Short:
      bytes.U32(r.time).U32(manager).U8(code.raw).U8(code.backup).U16(0).U32(target);
      break;
    case SuperLayout::Family7Long:
      bytes.U32(r.time).U32(manager).U8(manager_terminal).U8(code.raw).U8(code.backup).U8(0);
      bytes.U32(target).U8(target_terminal).U24(0);
      break;
    case SuperLayout::Family8Wide:
      bytes.U32(r.time).U32(manager).U32(manager_terminal).U32(target).U32(target_terminal);
      bytes.U8(code.raw).U8(code.backup).U16(0);
      break;
    case SuperLayout::Family8:
      bytes.U32(r.time).U32(manager).U32(target).U8(code.raw).U8(code.backup).U16(0);
      break;
  }
}

// Reads the stored code forwards, so substitutions made while storing show up: a table or map
// manipulation without a raw code comes back as 255, and a backup number may give way to the one
// its raw code implies. machine fills both terminals when the layout has no fields for them.
HostSuper HostViewOf(const SuperRecord& r, SuperLayout layout, int32_t machine) {
  const SuperInfo& info = Info(layout);
  const StoredCode code = StoredCodeOf(r, info);
  HostSuper host{};
  host.terminal = machine;
  host.manager = Signed(r.manager & Mask(info.id_bits));
  host.target = Signed(r.target & Mask(info.id_bits));
  host.manager_terminal = info.terminals ? Signed(Terminal(r.manager_terminal, info)) : machine;
  host.target_terminal = info.terminals ? Signed(Terminal(r.target_terminal, info)) : machine;
  host.time = r.time;
  switch (info.coding) {
    case Manipulation::Table:
      // The code for an unknown manipulation lies beyond the table, hence the bound check before
      // the read.
      host.manipulation = code.raw < info.table.size ? Signed(info.table.entries[code.raw]) : 255;
      host.backup = Signed(code.backup);
      break;
    case Manipulation::Map:
      host.manipulation = Signed(MapCode(code.raw));
      host.backup = Signed(BackupAfter(code.raw, code.backup, info.family8));
      break;
    case Manipulation::Raw:
      host.manipulation = Signed(code.raw);
      host.backup = Signed(code.backup);
      break;
  }
  return host;
}

// Lists the methods that come back unchanged after being stored, using the same tables and limits
// as PartsOf, so the two must change together. Outside the nibble coding index 0 always qualifies,
// so the list is never empty, which the random pick and the remainder in Punch depend on.
std::vector<uint32_t> VerifyMethodsOf(GeneralLayout layout, bool extended) {
  const GeneralInfo& info = Info(layout);
  // The four-bit field could store 16 modes; the first eight are offered.
  if (info.coding == Coding::Nibble) return {0, 1, 2, 3, 4, 5, 6, 7};
  Table table = info.table;
  uint32_t limit = 16;
  // With kVG19 the plain form thus offers 24 and 25, which sit at indexes 16 and 17, while the
  // extended form does not.
  if (!extended && info.coding == Coding::Flag) limit = 50;
  if (!extended && info.coding == Coding::Family1) {
    table = Of(kVF1);
    limit = 256;
  }
  std::vector<uint32_t> methods;
  for (uint32_t i = 0; i < std::min(table.size, limit); ++i) {
    const uint32_t value = table.entries[i];
    // A value met first beyond the reach of the index cannot be recorded.
    if (IndexOf(table, value, limit) == i &&
        std::find(methods.begin(), methods.end(), value) == methods.end()) {
      methods.push_back(value);
    }
  }
  return methods;
}

// Gives distinct codes to draw from, so that a repeated table entry does not make its code more
// likely: kT16 yields 3 and 4 once each, although each fills three entries.
std::vector<uint32_t> ManipulationsOf(SuperLayout layout) {
  const SuperInfo& info = Info(layout);
  switch (info.coding) {
    case Manipulation::Table: {
      std::vector<uint32_t> codes;
      for (uint32_t raw = 0; raw < info.table.size; ++raw) {
        const uint32_t code = info.table.entries[raw];
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
      }
      return codes;
    }
    case Manipulation::Map:
      // The distinct host codes of kCodeMap, written out, so a change to the map has to be
      // repeated here.
      return {3, 5, 6, 7, 8, 9, 10, 13, 14};
    case Manipulation::Raw:
      return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  }
  return {};
}

// Gives the limits for drawing values, which can be tighter than the bits allow. A maximum of 0
// keeps a field at 0 in generated records, as with H in the plain form, where the host view would
// not show it.
GeneralWidths WidthsOf(GeneralLayout layout, bool extended) {
  const GeneralInfo& info = Info(layout);
  GeneralWidths widths{};
  widths.enroll_bits = info.enroll_bits;
  const bool flag = info.coding == Coding::Flag || info.coding == Coding::Family1;
  // The plain limit is 4 and not 5 because an index from 6 up leaves room for only four multiples:
  // (255 - 6) / 50 is 4.
  if (flag) {
    // Plain: the multiple of 50 on top of the verify index.
    widths.status_max = extended || info.coding == Coding::Family1 ? 0 : 4;
  } else {
    // 7 is the most the narrowest status field, three bits, can store, and wider ones are held to
    // it too.
    widths.status_max = info.status_bits != 0 ? 7 : 0;
  }
  widths.high_max = flag && extended ? Mask(info.high_bits) : 0;
  widths.extension_max = flag && !extended ? 0 : Mask(info.ext_bits);
  // Matches the five-bit mask PartsOf puts on this field.
  widths.extension2_max = info.coding == Coding::Family8 ? 31 : 0;
  widths.terminal = info.terminal == Source::Field || info.terminal == Source::Field8 ||
                    info.terminal == Source::MarkedRawTime;
  widths.terminal_bits = info.terminal_bits;
  widths.enroll_terminal = info.enroll_terminal == Source::Field;
  widths.enroll_terminal_bits = info.enroll_terminal_bits;
  return widths;
}

// Ids and terminals are reported as bit counts, but the backup number as its largest value, 31 for
// five bits.
SuperWidths WidthsOf(SuperLayout layout) {
  const SuperInfo& info = Info(layout);
  return {info.id_bits, Mask(info.backup_bits), info.terminals, info.terminal_bits};
}

}  // namespace tolvasim::logs
