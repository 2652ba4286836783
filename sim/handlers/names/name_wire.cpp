#include "handlers/names/name_wire.h"

namespace tolvasim::names {
namespace {

bool TextDepartments(const Identity& id) {
  return id.family == 8 || (id.family == 3 && id.version == 0x221);
}

bool WideUserNames(const Identity& id) { return TextDepartments(id); }

bool MetricsGlyphs(const Identity& id) {
  return ((id.family == 3 || id.family == 4) && id.version >= 0x112) ||
         (id.family == 10 && id.version >= 0x800) || id.family == 11;
}

RecordShape TextRecordShape(size_t size, size_t number_bytes, size_t text_offset,
                            size_t text_units) {
  RecordShape shape;
  shape.size = size;
  shape.number_bytes = number_bytes;
  shape.text_offset = text_offset;
  shape.text_units = text_units;
  return shape;
}

RecordShape GlyphRecordShape(size_t size, size_t number_bytes, int32_t renderer,
                             int32_t size_selector, size_t code_offset, size_t code_bytes,
                             size_t bitmap_bytes) {
  RecordShape shape;
  shape.size = size;
  shape.number_bytes = number_bytes;
  shape.glyph = true;
  shape.renderer = renderer;
  shape.size_selector = size_selector;
  shape.values = renderer == 4 ? 1 : renderer >= 5 ? 2 : 0;
  shape.code_offset = code_offset;
  shape.code_bytes = code_bytes;
  shape.bitmap_offset = code_offset + code_bytes;
  shape.bitmap_bytes = bitmap_bytes;
  return shape;
}

}  // namespace

ReadShape UserNameRead(const Identity& id) {
  if (WideUserNames(id)) return {true, 48};
  // Family 10 gets here through MetricsGlyphs from version 0x800 on; below that it falls through
  // to the 10-byte answer.
  if (id.family == 3 || id.family == 4 || MetricsGlyphs(id)) return {false, 26};
  if (id.family == 5) return {true, 24};
  if (id.family == 6 || (id.family == 9 && id.version == 1)) return {true, 50};
  if (id.family == 9 && id.version == 0) return {true, 48};
  return {false, 10};
}

RecordShape UserNameRecord(const Identity& id) {
  if (WideUserNames(id)) {
    RecordShape shape = TextRecordShape(48, 0, 0, 24);
    shape.number_in_parameter = true;
    return shape;
  }
  if (MetricsGlyphs(id)) return GlyphRecordShape(422, 4, 5, 24, 12, 26, 384);
  if (id.family == 3 || id.family == 4) return GlyphRecordShape(418, 4, 4, 24, 8, 26, 384);
  if (id.family == 10) return GlyphRecordShape(110, 4, 3, 8, 4, 10, 96);
  if (id.family == 5) return TextRecordShape(108, 2, 12, 12);
  if (id.family == 6 || (id.family == 9 && id.version == 1)) {
    return GlyphRecordShape(448, 4, 6, 24, 12, 52, 384);
  }
  if (id.family == 9 && id.version == 0) return TextRecordShape(52, 4, 4, 24);
  RecordShape shape = GlyphRecordShape(108, 2, 3, 8, 2, 10, 96);
  shape.number_in_parameter = true;
  return shape;
}

ReadShape CompanyNameRead(const Identity& id) {
  if (id.family >= 5 && id.family <= 8) return {true, 32};
  return {false, 22};
}

RecordShape CompanyNameRecord(const Identity& id) {
  if (id.family >= 5 && id.family <= 8) return TextRecordShape(64, 0, 0, 32);
  return GlyphRecordShape(264, 2, 3, 20, 2, 22, 240);  // the number field is the mode
}

ReadShape DepartmentNameRead(const Identity& id) {
  if (TextDepartments(id)) return {true, 24};
  return {false, 26};
}

RecordShape DepartmentNameRecord(const Identity& id) {
  if (TextDepartments(id)) return TextRecordShape(24, 0, 0, 12);
  if (id.version >= 0x112) return GlyphRecordShape(422, 0, 5, 24, 12, 26, 384);
  return GlyphRecordShape(418, 0, 4, 24, 8, 26, 384);
}

// The result is inclusive, so 29 allows 30 indexes from 0; it is signed so that -1 lies below
// every index.
int64_t LastDepartmentIndex(const Identity& id, uint32_t kind) {
  if (kind == 0) return TextDepartments(id) ? 20 : 29;
  if (kind == 1) return TextDepartments(id) ? 19 : 6;
  return -1;
}

}  // namespace tolvasim::names
