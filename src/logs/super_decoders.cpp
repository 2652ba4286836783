/*
 * Turns raw super-log records of each layout into the one entry shape the host receives. Every
 * decoder first fills the shared fields through Common, then sets the manipulation code and backup
 * number, and replaces the default terminals where its layout carries them. Two schemes translate
 * the raw code: a fixed table, or the machine's map together with the backup override; one layout
 * passes its code on untranslated. The decoders check no lengths, so the record must hold the full
 * size given by its dispatch row.
 */
#include "logs/super_decoders.h"

#include "logs/manipulation_tables.h"
#include "logs/record_fields.h"
#include "terminal/little_endian.h"

namespace tolva::logs {
namespace {

// Keeps bits 0 to 26; the five bits above carry a code from 0 to 31.
constexpr uint32_t kEnroll27Mask = 0x7FFFFFF;

// Both terminal fields start as the machine number the host asked with, which stands for layouts
// that store no terminals.
SuperLogEntry Common(const DecodeInput& input, PackedDeviceTime time, uint32_t manager,
                     uint32_t target) {
  SuperLogEntry entry;
  entry.Terminal = input.machine;
  entry.ManagerTerminal = input.machine;
  entry.TargetTerminal = input.machine;
  entry.Manager = AsHost(manager);
  entry.Target = AsHost(target);
  entry.Time = time;
  return entry;
}

// The families that translate through the machine's map also let the raw
// code override the stored backup number.
void SetMappedManipulation(SuperLogEntry& entry, const DecodeInput& input, uint32_t raw_code,
                           uint32_t stored_backup, bool family8) {
  // Both calls need the raw code: the override compares raw values, so passing it the mapped code
  // would match the wrong entries.
  entry.Manipulation = MapManipulationCode(input.context, raw_code);
  entry.BackupNumber = OverriddenBackupNumber(raw_code, stored_backup, family8);
}

// The top five bits differ in meaning: backup number in the manager word, raw code in the target
// word. A target word of 0x38000005 is target 5 with raw code 7, which the tables turn into 5.
SuperLogEntry S1227(const uint8_t* record, const DecodeInput& input, ManipulationTable table) {
  const uint32_t manager_word = LoadLe32(record + 4);
  const uint32_t target_word = LoadLe32(record + 8);
  SuperLogEntry entry =
      Common(input, LoadLe32(record), manager_word & kEnroll27Mask, target_word & kEnroll27Mask);
  entry.Manipulation = ManipulationEntry(table, target_word >> 27);
  entry.BackupNumber = AsHost(manager_word >> 27);
  return entry;
}

// Here the time comes last, and enroll numbers fill whole words at 0 and 8. The word after each
// holds its terminal in the low 27 bits and the backup number or raw code above.
SuperLogEntry S20W(const uint8_t* record, const DecodeInput& input, ManipulationTable table) {
  const uint32_t manager_word = LoadLe32(record + 4);
  const uint32_t target_word = LoadLe32(record + 12);
  SuperLogEntry entry =
      Common(input, LoadLe32(record + 16), LoadLe32(record), LoadLe32(record + 8));
  entry.ManagerTerminal = AsHost(manager_word & kEnroll27Mask);
  entry.TargetTerminal = AsHost(target_word & kEnroll27Mask);
  entry.Manipulation = ManipulationEntry(table, target_word >> 27);
  entry.BackupNumber = AsHost(manager_word >> 27);
  return entry;
}

}  // namespace

SuperLogEntry DecodeS12(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry = Common(input, LoadLe32(record), LoadLe16(record + 4), LoadLe16(record + 6));
  entry.BackupNumber = AsHost(record[8]);
  // A whole byte is the index, so values from 16 up give 255.
  entry.Manipulation = ManipulationEntry(kT16, record[9]);
  return entry;
}

SuperLogEntry DecodeS1227WithT16(const uint8_t* record, const DecodeInput& input) {
  return S1227(record, input, kT16);
}

SuperLogEntry DecodeS1227WithT20(const uint8_t* record, const DecodeInput& input) {
  return S1227(record, input, kT20);
}

SuperLogEntry DecodeS1227WithT24(const uint8_t* record, const DecodeInput& input) {
  return S1227(record, input, kT24);
}

// Same bit layout as S1227, but translated by the machine's map. Raw code 7 yields backup number
// 10 whatever the manager word's top bits say.
SuperLogEntry DecodeS1227M(const uint8_t* record, const DecodeInput& input) {
  const uint32_t manager_word = LoadLe32(record + 4);
  const uint32_t target_word = LoadLe32(record + 8);
  SuperLogEntry entry =
      Common(input, LoadLe32(record), manager_word & kEnroll27Mask, target_word & kEnroll27Mask);
  SetMappedManipulation(entry, input, target_word >> 27, manager_word >> 27, false);
  return entry;
}

// The raw code at byte 6 sits between the two 16-bit enroll numbers; the backup number follows the
// target, at byte 10.
SuperLogEntry DecodeS16M(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry = Common(input, LoadLe32(record), LoadLe16(record + 4), LoadLe16(record + 8));
  SetMappedManipulation(entry, input, record[6], record[10], false);
  return entry;
}

// Differs from DecodeS16M only in taking the backup number from byte 7.
SuperLogEntry DecodeS12M(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry = Common(input, LoadLe32(record), LoadLe16(record + 4), LoadLe16(record + 8));
  SetMappedManipulation(entry, input, record[6], record[7], false);
  return entry;
}

SuperLogEntry DecodeS20WWithT16(const uint8_t* record, const DecodeInput& input) {
  return S20W(record, input, kT16);
}

SuperLogEntry DecodeS20WWithT20(const uint8_t* record, const DecodeInput& input) {
  return S20W(record, input, kT20);
}

// The upper 12 bits are swapped compared with S1227: the manager word carries the manipulation
// code, the target word the backup number. A manager word of 0x00300007 is manager 7 with code 3,
// handed on without a table or map.
SuperLogEntry DecodeS1220(const uint8_t* record, const DecodeInput& input) {
  const uint32_t manager_word = LoadLe32(record + 4);
  const uint32_t target_word = LoadLe32(record + 8);
  SuperLogEntry entry =
      Common(input, LoadLe32(record), Bits(manager_word, 0, 20), Bits(target_word, 0, 20));
  entry.Manipulation = AsHost(manager_word >> 20);
  entry.BackupNumber = AsHost(target_word >> 20);
  return entry;
}

SuperLogEntry DecodeSF7Short(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry =
      Common(input, LoadLe32(record), LoadLe32(record + 4), LoadLe32(record + 12));
  SetMappedManipulation(entry, input, record[8], record[9], false);
  return entry;
}

// A manager terminal at byte 8 pushes the raw code and backup number one byte later than in
// DecodeSF7Short. The target's terminal is likewise a single byte.
SuperLogEntry DecodeSF7Long(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry =
      Common(input, LoadLe32(record), LoadLe32(record + 4), LoadLe32(record + 12));
  entry.ManagerTerminal = AsHost(record[8]);
  entry.TargetTerminal = AsHost(record[16]);
  SetMappedManipulation(entry, input, record[9], record[10], false);
  return entry;
}

// Terminals are full 32-bit words here, which moves the code bytes to 20 and 21.
SuperLogEntry DecodeSF8Version1(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry =
      Common(input, LoadLe32(record), LoadLe32(record + 4), LoadLe32(record + 12));
  entry.ManagerTerminal = AsHost(LoadLe32(record + 8));
  entry.TargetTerminal = AsHost(LoadLe32(record + 16));
  SetMappedManipulation(entry, input, record[20], record[21], true);
  return entry;
}

SuperLogEntry DecodeSF8(const uint8_t* record, const DecodeInput& input) {
  SuperLogEntry entry = Common(input, LoadLe32(record), LoadLe32(record + 4), LoadLe32(record + 8));
  // Passing true enables the family-8 overrides, so raw codes 32 and 33 give backup number 14.
  SetMappedManipulation(entry, input, record[12], record[13], true);
  return entry;
}

}  // namespace tolva::logs
