// The names a simulated terminal keeps, as the "names" section of its
// state: the glyph records of user names (their text is the user's name in
// the user store, "users"), the company name and the department names, each
// with the glyph record it arrived as when the family takes bitmaps.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tolvasim::names {

// A glyph record's regions as the host sent them.
struct GlyphRecord {
  int32_t renderer = 0;       // glyph library ordinal that filled it: 3 to 6
  int32_t size_selector = 0;  // 8, 20 or 24
  std::vector<uint8_t> code;
  std::vector<uint8_t> bitmap;
  uint32_t first_value = 0;
  uint32_t second_value = 0;
};

struct StoredName {
  std::string text;  // UTF-8: what the terminal reads back
  std::optional<GlyphRecord> glyph;
};

struct NamesSection {
  // The Windows code page the terminal's ANSI texts are in.
  uint32_t code_page = 1252;
  std::map<uint32_t, GlyphRecord> user_glyphs;  // by enroll number
  std::optional<StoredName> company;
  // Kinds 0 and 1, by the index as the wire carries it.
  std::array<std::map<uint32_t, StoredName>, 2> departments;
};

void to_json(nlohmann::json& out, const NamesSection& section);
void from_json(const nlohmann::json& in, NamesSection& section);

}  // namespace tolvasim::names
