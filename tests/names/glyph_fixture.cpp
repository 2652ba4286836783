#include "names/glyph_fixture.h"

namespace tolva::testing_names {

std::string GlyphCalls() {
  std::string lines;
  const uint32_t count = fake_glyph_call_count();
  for (uint32_t i = 0; i < count; ++i) {
    FakeGlyphCall call{};
    fake_glyph_get_call(i, &call);
    std::string text;
    for (const char16_t* unit = call.text; *unit != 0; ++unit) {
      text += *unit < 0x80 ? static_cast<char>(*unit) : '?';
    }
    lines +=
        std::to_string(call.ordinal) + ":" + std::to_string(call.size_selector) + ":" + text + "\n";
  }
  return lines;
}

}  // namespace tolva::testing_names
