// What a name record a host wrote says, and the glyph records a terminal
// hands back. A glyph record arrives with 0x11B, or as the "NameInfo" of a
// tagged-text SetUserName on the two models whose records have the same
// regions (family 3 version 0x312: 422 bytes, family 2 version 0x12: 108).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "handlers/names/name_state.h"
#include "handlers/names/name_wire.h"

namespace tolvasim::names {

uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t offset, size_t width);

// record holds shape.size bytes. A glyph record's text is what its code
// region reads back as, in code_page.
StoredName Decode(const RecordShape& shape, const std::vector<uint8_t>& record, uint32_t code_page);

// A glyph record in the shape with its number field zero, as a NameInfo
// carries it; empty when the shape is a text record or the glyph's regions
// are not the shape's sizes.
std::vector<uint8_t> EncodeGlyph(const RecordShape& shape, const GlyphRecord& glyph);

}  // namespace tolvasim::names
