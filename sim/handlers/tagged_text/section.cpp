#include "handlers/tagged_text/section.h"

#include <tolvasim/state.h>

#include "handlers/tagged_text/fields.h"

namespace tolvasim::tagged_text {

using nlohmann::json;

void to_json(json& out, const TaggedTextSection& section) {
  out = json{{"message",
              {{"text", section.message.text},
               {"width", section.message.width},
               {"height", section.message.height},
               {"real_width", section.message.real_width},
               {"raw_data", Hex(section.message.raw_data)}}},
             {"faults",
              {{"refuse", section.faults.refuse},
               {"short_response", section.faults.short_response},
               {"response_length", section.faults.response_length}}},
             {"message_png", section.message_png}};
}

void from_json(const json& in, TaggedTextSection& section) {
  section = TaggedTextSection{};
  // Older states kept names here; dropping them quietly would surprise.
  if (in.contains("user_names")) {
    throw std::runtime_error(
        "tagged_text: no user_names here: a user's name is the \"name\" of its entry in "
        "\"users\"");
  }
  const json message = in.value("message", json::object());
  section.message.text = message.value("text", "");
  section.message.width = ReadNumber(message.value("width", json(0)));
  section.message.height = ReadNumber(message.value("height", json(0)));
  section.message.real_width = ReadNumber(message.value("real_width", json(0)));
  if (!Unhex(message.value("raw_data", ""), section.message.raw_data)) {
    throw std::runtime_error("tagged_text: message raw_data is not hexadecimal");
  }
  const json faults = in.value("faults", json::object());
  section.faults.refuse = faults.value("refuse", false);
  section.faults.short_response = faults.value("short_response", int64_t{-1});
  section.faults.response_length = faults.value("response_length", int64_t{-1});
  section.message_png = in.value("message_png", "");
}

}  // namespace tolvasim::tagged_text
