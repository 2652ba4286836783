/*
 * Turns raw general-log records into GeneralLogEntry values, with one decoder for each record
 * form. A decoder loads little-endian fields at fixed offsets, starts from the defaults Common
 * sets, and overwrites those the record carries itself. The verify mode then follows the context's
 * ExtendedVerifyFlag, its DeviceLine, or the record alone, depending on the form. Record lengths
 * are not checked here, so the caller must pass a whole record of the matching form, and the
 * context must still hold the flag and line that belong to it.
 */
#include "logs/general_decoders.h"

#include "logs/record_fields.h"
#include "terminal/little_endian.h"
#include "terminal/verify_tables.h"

namespace tolva::logs {
namespace {

// Covers bits 0-26; bits 27-31 of the same word carry extension values and must not leak into the
// number.
constexpr uint32_t kEnroll27Mask = 0x7FFFFFF;
constexpr int32_t kNoTerminal = -1;
// The family-8 terminal field uses all ones for "no terminal".
constexpr uint32_t kF8NoTerminalField = 0x1FFFF;

// The flag describes the whole list, not one record, so it must stay as the read left it until the
// last record is decoded.
bool Extended(const DecodeInput& input) { return input.context.GeneralLog.ExtendedVerifyFlag != 0; }

// The verify mode of the families that follow the extended verify flag.
int32_t FlagVerifyMode(const DecodeInput& input, VerifyTable table, uint32_t verify_byte,
                       uint32_t high, uint32_t extension) {
  // In the plain form high and extension are dropped, so whatever those bits hold never reaches
  // the host.
  return Extended(input) ? ExtendedVerifyMode(table, verify_byte, high, extension)
                         : PlainVerifyMode(table, verify_byte);
}

// The families that follow the device line: line 0 and line 1 encode the
// verify mode differently; any other line leaves the host's value alone.
void SetLineVerifyMode(GeneralLogEntry& entry, const DecodeInput& input, int32_t line0,
                       int32_t line1) {
  // Callers compute both encodings before the line is looked at; this only picks one.
  // HasVerifyMode must be tested before VerifyMode is used, since the default case sets no mode.
  switch (input.context.DeviceLine) {
    case 0:
      entry.VerifyMode = line0;
      break;
    case 1:
      entry.VerifyMode = line1;
      break;
    default:
      entry.HasVerifyMode = false;
      break;
  }
}

// Line 0's encoding: table entry, status part, extension x 65536.
int32_t LineZeroVerifyMode(VerifyTable table, uint32_t verify_index, uint32_t status,
                           uint32_t extension) {
  // An extension of 2 adds 131072. The widest extension passed here has five bits, and 31 x 65536
  // = 2031616 fits an int32_t easily.
  return VerifyEntry(table, verify_index) + StatusPart(status) +
         static_cast<int32_t>(extension * 65536);
}

// Both terminals start as the machine that was read, which is what the host gets when a record
// names none. EnrollNumber and VerifyMode are left to the decoder.
GeneralLogEntry Common(const DecodeInput& input, PackedDeviceTime time) {
  GeneralLogEntry entry;
  entry.Terminal = input.machine;
  entry.EnrollTerminal = input.machine;
  entry.Time = time;
  return entry;
}

// --- 8-byte records --------------------------------------------------------

struct Layout8 {
  // The last two bytes are named by position because their roles change: DecodeG8 finds the verify
  // byte in third, DecodeG8L in fourth.
  uint32_t time, enroll, third, fourth;
};
Layout8 Read8(const uint8_t* r) { return {LoadLe32(r), LoadLe16(r + 4), r[6], r[7]}; }

// --- 9-byte records --------------------------------------------------------

struct Layout9 {
  uint32_t time, word, verify;
};
Layout9 Read9(const uint8_t* r) { return {LoadLe32(r), LoadLe32(r + 4), r[8]}; }

GeneralLogEntry Common9(const DecodeInput& input, const Layout9& r) {
  GeneralLogEntry entry = Common(input, r.time);
  entry.EnrollNumber = AsHost(r.word & kEnroll27Mask);
  return entry;
}

// Where the extended form of a record with a 27-bit enroll word finds its
// two extension values.
enum class ExtensionBits {
  NibbleAndWordHigh5,  // H = verify byte high nibble, X = word bits 27-31
  WordHigh3AndWord2,   // H = word bits 29-31, X = word bits 27-28
  NibbleAndWord2,      // H = verify byte high nibble, X = word bits 27-28
};

// With word 0xA8000005 the enroll part is 5 and the top five bits are 10101: NibbleAndWordHigh5
// gives X = 21, WordHigh3AndWord2 gives H = 5 and X = 1, NibbleAndWord2 gives X = 1.
int32_t WordFlagVerifyMode(const DecodeInput& input, VerifyTable table, uint32_t verify_byte,
                           uint32_t word, ExtensionBits bits) {
  switch (bits) {
    case ExtensionBits::NibbleAndWordHigh5:
      return FlagVerifyMode(input, table, verify_byte, verify_byte >> 4, Bits(word, 27, 5));
    case ExtensionBits::WordHigh3AndWord2:
      return FlagVerifyMode(input, table, verify_byte, Bits(word, 29, 3), Bits(word, 27, 2));
    case ExtensionBits::NibbleAndWord2:
      return FlagVerifyMode(input, table, verify_byte, verify_byte >> 4, Bits(word, 27, 2));
  }
  // Reached only by a value that is none of the three enumerators; a new one needs its own case
  // above.
  return 0;
}

GeneralLogEntry G9(const uint8_t* record, const DecodeInput& input, VerifyTable table,
                   ExtensionBits bits, bool raw_time_terminal) {
  const Layout9 r = Read9(record);
  GeneralLogEntry entry = Common9(input, r);
  // The time word serves twice here: as the entry's Time and, unchanged, as its Terminal.
  if (raw_time_terminal) entry.Terminal = AsHost(r.time);
  entry.VerifyMode = WordFlagVerifyMode(input, table, r.verify, r.word, bits);
  return entry;
}

// --- 13-byte records -------------------------------------------------------

GeneralLogEntry G13E(const uint8_t* record, const DecodeInput& input, VerifyTable table) {
  // Here the 27-bit part of the word is the enroll terminal; the enroll number has the first four
  // bytes to itself.
  const uint32_t word = LoadLe32(record + 4);
  const uint32_t verify = record[12];
  GeneralLogEntry entry = Common(input, LoadLe32(record + 8));
  entry.Terminal = kNoTerminal;
  entry.EnrollNumber = AsHost(LoadLe32(record));
  entry.EnrollTerminal = AsHost(word & kEnroll27Mask);
  entry.VerifyMode = WordFlagVerifyMode(input, table, verify, word, ExtensionBits::NibbleAndWord2);
  return entry;
}

// The time comes first and the word holds the enroll number, the reverse of G13E. Terminal stays
// the machine, and the enroll terminal is the four bytes after the verify byte.
GeneralLogEntry G13T(const uint8_t* record, const DecodeInput& input, ExtensionBits bits) {
  const uint32_t word = LoadLe32(record + 4);
  const uint32_t verify = record[8];
  GeneralLogEntry entry = Common(input, LoadLe32(record));
  entry.EnrollNumber = AsHost(word & kEnroll27Mask);
  entry.EnrollTerminal = AsHost(LoadLe32(record + 9));
  entry.VerifyMode = WordFlagVerifyMode(input, kVG19, verify, word, bits);
  return entry;
}

// --- family 8 --------------------------------------------------------------

GeneralLogEntry GF8(const DecodeInput& input, PackedDeviceTime time, uint32_t enroll,
                    uint32_t attendance) {
  GeneralLogEntry entry = Common(input, time);
  const uint32_t terminal_field = Bits(attendance, 15, 17);
  entry.Terminal = terminal_field == kF8NoTerminalField ? kNoTerminal : AsHost(terminal_field);
  entry.EnrollNumber = AsHost(enroll);
  const uint32_t status = Bits(attendance, 0, 3);
  // The two-bit field adds at most 3 x 65536, so the next field's step of 262144 never overlaps
  // it. Attendance 0x28A has status 2, table index 1, and 1 in both upper fields, which add 65536
  // + 262144 = 327680. Bit 14 is not read.
  entry.VerifyMode = VerifyEntry(kT15, Bits(attendance, 3, 4)) + StatusPart(status) +
                     static_cast<int32_t>(Bits(attendance, 7, 2) * 65536) +
                     static_cast<int32_t>(Bits(attendance, 9, 5) * 262144);
  return entry;
}

}  // namespace

GeneralLogEntry DecodeG8(const uint8_t* record, const DecodeInput& input) {
  const Layout8 r = Read8(record);
  GeneralLogEntry entry = Common(input, r.time);
  entry.EnrollNumber = AsHost(r.enroll);
  entry.VerifyMode = FlagVerifyMode(input, kVG16, r.third, r.third >> 4, r.fourth);
  return entry;
}

// Differs from DecodeG8 only while the extended flag is clear.
GeneralLogEntry DecodeG8F1(const uint8_t* record, const DecodeInput& input) {
  const Layout8 r = Read8(record);
  GeneralLogEntry entry = Common(input, r.time);
  entry.EnrollNumber = AsHost(r.enroll);
  // The plain form of family 1 indexes by the whole verify byte.
  entry.VerifyMode = Extended(input) ? ExtendedVerifyMode(kVG16, r.third, r.third >> 4, r.fourth)
                                     : VerifyEntry(kVF1, r.third);
  return entry;
}

GeneralLogEntry DecodeG8L(const uint8_t* record, const DecodeInput& input) {
  const Layout8 r = Read8(record);
  const uint32_t status = r.third;
  const uint32_t verify = r.fourth;
  GeneralLogEntry entry = Common(input, r.time);
  entry.EnrollNumber = AsHost(r.enroll);
  SetLineVerifyMode(entry, input, LineZeroVerifyMode(kA10, verify & 0xF, status, verify >> 4),
                    VerifyEntry(kB10, verify & 0xF));
  return entry;
}

GeneralLogEntry DecodeG9T(const uint8_t* record, const DecodeInput& input) {
  return G9(record, input, kVG19, ExtensionBits::NibbleAndWordHigh5, true);
}

// Same layout as DecodeG9T, but the word's top five bits are split in two, so the extension
// reaches 3 at most instead of 31.
GeneralLogEntry DecodeG9TType10(const uint8_t* record, const DecodeInput& input) {
  return G9(record, input, kVG19, ExtensionBits::WordHigh3AndWord2, true);
}

GeneralLogEntry DecodeG9L(const uint8_t* record, const DecodeInput& input) {
  const Layout9 r = Read9(record);
  GeneralLogEntry entry = Common9(input, r);
  entry.Terminal = AsHost(r.time);
  const uint32_t status = r.verify >> 4;
  SetLineVerifyMode(entry, input,
                    LineZeroVerifyMode(kA9, r.verify & 0xF, status, Bits(r.word, 27, 5)),
                    VerifyEntry(kB9, r.verify & 0xF));
  return entry;
}

GeneralLogEntry DecodeG9X(const uint8_t* record, const DecodeInput& input) {
  return G9(record, input, kVG16, ExtensionBits::WordHigh3AndWord2, false);
}

GeneralLogEntry DecodeG9N(const uint8_t* record, const DecodeInput& input) {
  return G9(record, input, kVG16, ExtensionBits::NibbleAndWord2, false);
}

GeneralLogEntry DecodeG13EWithVG16(const uint8_t* record, const DecodeInput& input) {
  return G13E(record, input, kVG16);
}

GeneralLogEntry DecodeG13EWithVG19(const uint8_t* record, const DecodeInput& input) {
  return G13E(record, input, kVG19);
}

GeneralLogEntry DecodeG13TFormN(const uint8_t* record, const DecodeInput& input) {
  return G13T(record, input, ExtensionBits::NibbleAndWordHigh5);
}

GeneralLogEntry DecodeG13TFormX(const uint8_t* record, const DecodeInput& input) {
  return G13T(record, input, ExtensionBits::WordHigh3AndWord2);
}

// Byte 10 is not read. A mark of 0x12 gives a terminal through its high nibble 1 and an extension
// of 2 through its low nibble.
GeneralLogEntry DecodeG12M(const uint8_t* record, const DecodeInput& input) {
  const uint32_t time = LoadLe32(record);
  const uint32_t mark = record[8];
  const uint32_t verify = record[11];
  GeneralLogEntry entry = Common(input, time);
  // A mark in the high nibble says the record names its terminal by the raw
  // time word; otherwise there is none.
  entry.Terminal = (mark >> 4) != 0 ? AsHost(time) : kNoTerminal;
  entry.EnrollNumber = AsHost(LoadLe32(record + 4));
  entry.EnrollTerminal = AsHost(record[9]);
  entry.VerifyMode = FlagVerifyMode(input, kVG19, verify, verify >> 4, mark & 0xF);
  return entry;
}

GeneralLogEntry DecodeG12B(const uint8_t* record, const DecodeInput& input) {
  const uint32_t word = LoadLe32(record + 4);
  GeneralLogEntry entry = Common(input, LoadLe32(record));
  entry.Terminal = AsHost(LoadLe32(record + 8));
  entry.EnrollNumber = AsHost(Bits(word, 0, 20));
  entry.EnrollTerminal = AsHost(Bits(word, 24, 4));
  // The four bits go to the host as they are, with no table, flag or line involved. Word
  // 0x03200007 gives enroll number 7, verify mode 2 and enroll terminal 3.
  entry.VerifyMode = AsHost(Bits(word, 20, 4));
  return entry;
}

GeneralLogEntry DecodeGF7Short(const uint8_t* record, const DecodeInput& input) {
  const uint32_t word = LoadLe32(record + 4);
  const uint32_t verify = LoadLe32(record + 8);
  const uint32_t status = Bits(word, 28, 4);
  GeneralLogEntry entry = Common(input, LoadLe32(record));
  // The low byte holds the table index and the extension, so the terminal is the 24 bits above it.
  entry.Terminal = AsHost(verify >> 8);
  entry.EnrollNumber = AsHost(Bits(word, 0, 28));
  SetLineVerifyMode(entry, input,
                    LineZeroVerifyMode(kA10, Bits(verify, 0, 4), status, Bits(verify, 4, 4)),
                    VerifyEntry(kB10, Bits(verify, 0, 4)));
  return entry;
}

GeneralLogEntry DecodeGF7Long(const uint8_t* record, const DecodeInput& input) {
  const uint32_t verify = LoadLe32(record + 12);
  // The nibble order differs from the short form: status is lowest, then index, then extension. A
  // verify word of 0x231 gives status 1, index 3 and extension 2.
  const uint32_t status = Bits(verify, 0, 4);
  GeneralLogEntry entry = Common(input, LoadLe32(record));
  entry.Terminal = AsHost(LoadLe24(record + 9));
  entry.EnrollNumber = AsHost(LoadLe32(record + 4));
  entry.EnrollTerminal = AsHost(record[8]);
  SetLineVerifyMode(entry, input,
                    LineZeroVerifyMode(kA10, Bits(verify, 4, 4), status, Bits(verify, 8, 4)),
                    VerifyEntry(kB10, Bits(verify, 4, 4)));
  return entry;
}

// This form has an enroll terminal at offset 8, which moves the attendance word to offset 12.
GeneralLogEntry DecodeGF8Version1(const uint8_t* record, const DecodeInput& input) {
  GeneralLogEntry entry = GF8(input, LoadLe32(record), LoadLe32(record + 4), LoadLe32(record + 12));
  entry.EnrollTerminal = AsHost(LoadLe32(record + 8));
  return entry;
}

// Without that field the attendance word sits at offset 8, and EnrollTerminal stays the machine.
GeneralLogEntry DecodeGF8(const uint8_t* record, const DecodeInput& input) {
  return GF8(input, LoadLe32(record), LoadLe32(record + 4), LoadLe32(record + 8));
}

}  // namespace tolva::logs
