// Linux: standard error, and only when TOLVA_DEBUG asks for it.
#include <cstdio>

#include "platform/debug_output.h"
#include "platform/settings.h"

namespace tolva::platform {

void DebugOutput(std::string_view line) {
  if (!SettingEnabled("TOLVA_DEBUG")) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace tolva::platform
