/*
 * Reads one whole number from the environment and uses it for both axes.
 */
#include <charconv>
#include <string>

#include "platform/screen_density.h"
#include "platform/settings.h"

namespace tolva::platform {

ScreenDensity ReadScreenDensity() {
  constexpr int32_t kDefault = 96;
  const std::string text = Setting("TOLVA_SCREEN_PPI");
  int32_t ppi = 0;
  // from_chars stops at the first character that does not fit, so "120dpi" yields 120 with end
  // short of the text and is rejected below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ppi);
  // Anything but a sensible whole number keeps the default.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || ppi < 1 ||
      ppi > 10000) {
    ppi = kDefault;
  }
  return {ppi, ppi};
}

}  // namespace tolva::platform
