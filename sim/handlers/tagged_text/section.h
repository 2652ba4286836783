// What a simulated terminal keeps for its tagged-text requests (command
// 0x200), as the "tagged_text" section of its state: the last message a
// DisplayMessage request showed, and the fault switches that make the
// exchange go wrong on cue. User names are the user store's ("users") and
// their glyph records the names section's, whichever command set them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolvasim::tagged_text {

struct ShownMessage {
  std::string text;  // UTF-8
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t real_width = 0;
  std::vector<uint8_t> raw_data;  // columns of 4-bit pixels, two per byte
};

struct Faults {
  bool refuse = false;           // answer the command with result word 0
  int64_t short_response = -1;   // send only this many response bytes (announce all)
  int64_t response_length = -1;  // announce this length whatever the response
};

struct TaggedTextSection {
  ShownMessage message;
  Faults faults;
  // Where DisplayMessage writes the message as a picture; empty: nowhere.
  std::string message_png;
};

void to_json(nlohmann::json& json, const TaggedTextSection& section);
void from_json(const nlohmann::json& json, TaggedTextSection& section);

}  // namespace tolvasim::tagged_text
