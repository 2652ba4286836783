/*
 * Converts between a name record's raw bytes and the stored form, with a RecordShape saying where
 * each region lies. Decode yields text for both kinds of record, and EncodeGlyph puts a glyph's
 * regions and values back at the offsets Decode reads them from.
 */
#include "handlers/names/name_record.h"

#include <algorithm>

#include "handlers/names/glyph_code.h"
#include "handlers/names/name_text.h"

namespace tolvasim::names {
namespace {

// Where a glyph record's 32-bit out values stand.
constexpr size_t kFirstValueOffset = 4;
constexpr size_t kSecondValueOffset = 8;

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Low byte first: bytes 34 12 with width 2 give 0x1234. The width must not exceed 4, as a shift by
// 32 is undefined.
uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

StoredName Decode(const RecordShape& shape, const std::vector<uint8_t>& record,
                  uint32_t code_page) {
  StoredName name;
  // A text record leaves name.glyph unset, which tells callers to drop an older glyph and picture.
  if (!shape.glyph) {
    name.text = Utf8FromUtf16(UnitsAt(record, shape.text_offset, shape.text_units));
    return name;
  }
  GlyphRecord glyph;
  glyph.renderer = shape.renderer;
  glyph.size_selector = shape.size_selector;
  glyph.code.assign(record.begin() + static_cast<long>(shape.code_offset),
                    record.begin() + static_cast<long>(shape.code_offset + shape.code_bytes));
  glyph.bitmap.assign(record.begin() + static_cast<long>(shape.bitmap_offset),
                      record.begin() + static_cast<long>(shape.bitmap_offset + shape.bitmap_bytes));
  // The shape's count decides which values are read: 1 takes the first only, 2 takes both.
  if (shape.values >= 1) glyph.first_value = LittleEndian(record, kFirstValueOffset, 4);
  if (shape.values >= 2) glyph.second_value = LittleEndian(record, kSecondValueOffset, 4);
  name.text = CodeRegionText(glyph.code, code_page);
  // Moved only after the text has been read from glyph.code.
  name.glyph = std::move(glyph);
  return name;
}

std::vector<uint8_t> EncodeGlyph(const RecordShape& shape, const GlyphRecord& glyph) {
  // Exact sizes keep the copies below inside their regions.
  if (!shape.glyph || glyph.code.size() != shape.code_bytes ||
      glyph.bitmap.size() != shape.bitmap_bytes) {
    return {};
  }
  // Bytes that no region or value covers stay zero.
  std::vector<uint8_t> record(shape.size, 0);
  if (shape.values >= 1) PutLittleEndian(record, kFirstValueOffset, glyph.first_value);
  if (shape.values >= 2) PutLittleEndian(record, kSecondValueOffset, glyph.second_value);
  std::copy(glyph.code.begin(), glyph.code.end(),
            record.begin() + static_cast<long>(shape.code_offset));
  std::copy(glyph.bitmap.begin(), glyph.bitmap.end(),
            record.begin() + static_cast<long>(shape.bitmap_offset));
  return record;
}

}  // namespace tolvasim::names
