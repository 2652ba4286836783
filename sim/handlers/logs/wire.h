// How each terminal family lays its log records out on the wire, and what a
// host reads back from them. Written from the families' record layouts; it
// shares nothing with the terminal library.
#pragma once

#include <tolvasim/identity.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "handlers/logs/records.h"

namespace tolvasim::logs {

enum class GeneralLayout : uint8_t {
  Short8,         // time, 16-bit enroll, verify byte, extension byte
  Short8Family1,  // the same, the verify byte a whole-byte index
  Short8Status,   // time, 16-bit enroll, status byte, verify byte (line-coded)
  Word9,          // time, 27-bit enroll word, verify byte (VG19, H in the byte)
  Word9High,      // the same, H and X in the word's top bits (VG19)
  Word9Status,    // time, 27-bit enroll word, status-and-verify byte (line-coded)
  Word9HighVG16,  // Word9High with VG16
  Word9Two,       // time, word with two extension bits, verify byte (VG16)
  Enroll13VG16,   // enroll, terminal word, time, verify byte
  Enroll13VG19,
  Time13,        // time, enroll word (5 extension bits), verify byte, terminal value
  Time13High,    // the same, H and X in the word's top bits
  Mark12,        // time, enroll, mark byte, terminal byte, unused, verify byte
  Packed12,      // time, 20-bit enroll word with verify and terminal nibbles, terminal
  Family7Short,  // time, 28-bit enroll and status, verify word with a 24-bit terminal
  Family7Long,   // time, enroll, terminal byte, 24-bit terminal, status-and-verify word
  Family8Wide,   // time, enroll, terminal, attendance word
  Family8,       // time, enroll, attendance word
};

enum class SuperLayout : uint8_t {
  Short12,    // time, 16-bit manager and target, backup, raw code (T16)
  Word12T16,  // time, 27-bit manager and backup word, 27-bit target and raw word
  Word12T20,
  Word12T24,
  Word12Map,   // the same through the code map
  Short16Map,  // time, manager, raw, unused, target, backup, unused
  Short12Map,  // time, manager, raw, backup, target, unused
  Wide20T16,   // manager, terminal and backup word, target, terminal and raw word, time
  Wide20T20,
  Packed12,      // time, 20-bit manager and manipulation, 20-bit target and backup
  Family7Short,  // time, manager, raw, backup, unused, target
  Family7Long,   // time, manager, terminal, raw, backup, unused, target, terminal, unused
  Family8Wide,   // time, manager, terminal, target, terminal, raw, backup, unused
  Family8,       // time, manager, target, raw, backup, unused
};

// How one terminal's logs travel.
struct LogFormats {
  GeneralLayout general;
  uint32_t general_size;
  SuperLayout super;
  uint32_t super_size;
  bool acknowledged;  // the host sends the record count back after the records
  bool two_blocks;    // records go out as two blocks behind their two counts
};

LogFormats FormatsOf(const Identity& identity);

// Appends one record in the layout; extended: the record uses the extended
// verify encoding (the terminal closes its reads with 1000).
void EncodeGeneral(const GeneralRecord& record, GeneralLayout layout, bool extended,
                   std::vector<uint8_t>& out);
void EncodeSuper(const SuperRecord& record, SuperLayout layout, std::vector<uint8_t>& out);

// What a host reads from a record of this layout: ten and thirteen values as
// the get exports hand them out. machine: the host's number for the
// terminal; line: the host's device line (verify modes of the line-coded
// families depend on it; other lines leave p4 unread).
struct HostGeneral {
  int32_t terminal, enroll, enroll_terminal;
  std::optional<int32_t> verify_mode;
  uint32_t time;
  bool operator==(const HostGeneral&) const = default;
};
struct HostSuper {
  int32_t terminal, manager, manager_terminal, target, target_terminal, manipulation, backup;
  uint32_t time;
  bool operator==(const HostSuper&) const = default;
};
HostGeneral HostViewOf(const GeneralRecord& record, GeneralLayout layout, bool extended,
                       int32_t machine, int32_t line);
HostSuper HostViewOf(const SuperRecord& record, SuperLayout layout, int32_t machine);

// The verify methods a family can record in each encoding, and the
// manipulation codes it can record: what a generated log draws from.
std::vector<uint32_t> VerifyMethodsOf(GeneralLayout layout, bool extended);
std::vector<uint32_t> ManipulationsOf(SuperLayout layout);

// Widths of a family's fields: a generated record fits them.
struct GeneralWidths {
  uint32_t enroll_bits, status_max, high_max, extension_max, extension2_max;
  bool terminal, enroll_terminal;  // whether the family carries the field
  uint32_t terminal_bits, enroll_terminal_bits;
};
GeneralWidths WidthsOf(GeneralLayout layout, bool extended);
struct SuperWidths {
  uint32_t id_bits, backup_max;
  bool terminals;
  uint32_t terminal_bits;
};
SuperWidths WidthsOf(SuperLayout layout);

}  // namespace tolvasim::logs
