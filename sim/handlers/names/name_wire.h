// How each family carries names on the wire, as the simulator knows it
// (kept apart from the library's own tables on purpose).
#pragma once

#include <tolvasim/identity.h>

#include <cstddef>
#include <cstdint>

namespace tolvasim::names {

// What the terminal answers a read with.
struct ReadShape {
  bool utf16;    // else ANSI in the terminal's code page
  size_t bytes;  // ANSI: bytes; UTF-16: twice the units
};

// What a host writes: a text record or a glyph record.
struct RecordShape {
  size_t size = 0;
  bool number_in_parameter = false;  // the command parameter is the enroll number
  size_t number_bytes = 0;           // the number field at offset 0 (2 or 4 bytes; 0: none)
  bool glyph = false;
  // Text records.
  size_t text_offset = 0;
  size_t text_units = 0;
  // Glyph records.
  int32_t renderer = 0;
  int32_t size_selector = 0;
  size_t values = 0;  // 32-bit out values from offset 4
  size_t code_offset = 0;
  size_t code_bytes = 0;
  size_t bitmap_offset = 0;
  size_t bitmap_bytes = 0;
};

ReadShape UserNameRead(const Identity& identity);
RecordShape UserNameRecord(const Identity& identity);
ReadShape CompanyNameRead(const Identity& identity);
RecordShape CompanyNameRecord(const Identity& identity);
ReadShape DepartmentNameRead(const Identity& identity);
RecordShape DepartmentNameRecord(const Identity& identity);
// The highest index the wire carries for a department kind (kind 1 goes as
// index - 1); -1 for a kind the terminal has not.
int64_t LastDepartmentIndex(const Identity& identity, uint32_t kind);

}  // namespace tolvasim::names
