#include "handlers/names/name_state.h"

#include <cstdio>
#include <stdexcept>

namespace tolvasim::names {

using nlohmann::json;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Two digits and the NUL that snprintf appends.
  char pair[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", byte);
    text += pair;
  }
  return text;
}

// Empty text gives an empty vector, so a glyph without "code" or "bitmap" loads with empty
// regions.
std::vector<uint8_t> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) throw std::runtime_error("names: odd hexadecimal text");
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    size_t used = 0;
    const unsigned long value = std::stoul(text.substr(i, 2), &used, 16);
    // stoul stops at the first character that is no digit: "4G" gives 4 with used at 1 and is
    // refused here, while "GG" makes stoul itself throw.
    if (used != 2) throw std::runtime_error("names: not hexadecimal: " + text);
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

json GlyphJson(const GlyphRecord& glyph) {
  return json{{"renderer", glyph.renderer},       {"size", glyph.size_selector},
              {"code", Hex(glyph.code)},          {"bitmap", Hex(glyph.bitmap)},
              {"first_value", glyph.first_value}, {"second_value", glyph.second_value}};
}

GlyphRecord GlyphFrom(const json& glyph) {
  GlyphRecord record;
  record.renderer = glyph.value("renderer", 0);
  record.size_selector = glyph.value("size", 0);
  record.code = FromHex(glyph.value("code", ""));
  record.bitmap = FromHex(glyph.value("bitmap", ""));
  record.first_value = glyph.value("first_value", 0u);
  record.second_value = glyph.value("second_value", 0u);
  return record;
}

json NameJson(const StoredName& name) {
  json out{{"text", name.text}};
  if (name.glyph) out["glyph"] = GlyphJson(*name.glyph);
  return out;
}

StoredName NameFrom(const json& in) {
  StoredName name;
  name.text = in.value("text", "");
  if (in.contains("glyph")) name.glyph = GlyphFrom(in.at("glyph"));
  return name;
}

}  // namespace

void to_json(json& out, const NamesSection& section) {
  json users = json::array();
  for (const auto& [enroll_number, glyph] : section.user_glyphs) {
    users.push_back(json{{"enroll_number", enroll_number}, {"glyph", GlyphJson(glyph)}});
  }
  json departments = json::array();
  // Both kinds share one flat list, so each entry has to name its kind, which in memory is only
  // the array position.
  for (uint32_t kind = 0; kind < section.departments.size(); ++kind) {
    for (const auto& [index, name] : section.departments[kind]) {
      json entry = NameJson(name);
      entry["kind"] = kind;
      entry["index"] = index;
      departments.push_back(std::move(entry));
    }
  }
  out =
      json{{"code_page", section.code_page}, {"user_glyphs", users}, {"departments", departments}};
  // Written only when set, which lets from_json tell a missing company name from an empty one.
  if (section.company) out["company"] = NameJson(*section.company);
}

void from_json(const json& in, NamesSection& section) {
  // Starts from defaults so that nothing of the section's earlier content survives; a repeated key
  // in the input overwrites the entry before it.
  section = NamesSection{};
  section.code_page = in.value("code_page", 1252u);
  for (const json& entry : in.value("user_glyphs", json::array())) {
    section.user_glyphs[entry.at("enroll_number").get<uint32_t>()] = GlyphFrom(entry.at("glyph"));
  }
  for (const json& entry : in.value("departments", json::array())) {
    const auto kind = entry.at("kind").get<uint32_t>();
    // Must come before the subscript: there are two maps, and operator[] of std::array does not
    // check its index.
    if (kind > 1) throw std::runtime_error("names: department kind must be 0 or 1");
    section.departments[kind][entry.at("index").get<uint32_t>()] = NameFrom(entry);
  }
  if (in.contains("company")) section.company = NameFrom(in.at("company"));
}

}  // namespace tolvasim::names
