// Pictures of the glyph names a terminal holds, so that a user sees what it
// shows. The bitmap is decoded as docs/glyphs.md lays it out: one bit a
// pixel, column by column, ceil(rows / 8) bytes a column from the top, the
// most significant bit the topmost pixel; the size selector is the rows.
#pragma once

#include <filesystem>
#include <string>

#include "handlers/names/name_state.h"

namespace tolvasim::names {

// Where pictures go (set once by the --glyph-pictures flag); empty: nowhere.
void SetPictureFolder(const std::filesystem::path& folder);

// Writes the glyph record's bitmap, black ink on white, each pixel four
// pixels wide and high, to the picture folder under `stem`.png ("user-7",
// "company", "department-0-3"). Text names and a missing folder write
// nothing; a text name removes an older picture of that stem.
void WritePicture(const StoredName& name, const std::string& stem);

// The same to a file of the caller's choice; false when it cannot be written.
bool WriteGlyphPng(const GlyphRecord& glyph, const std::filesystem::path& file);

}  // namespace tolvasim::names
