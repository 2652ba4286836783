#include "debug_output.h"

#include <string>

#include "settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace tolva::platform {

void DebugOutput(std::string_view line) {
#ifdef _WIN32
  // The line is ASCII: widen it byte by byte.
  std::wstring wide(line.begin(), line.end());
  OutputDebugStringW(wide.c_str());
#else
  if (!SettingEnabled("TOLVA_DEBUG")) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
#endif
}

}  // namespace tolva::platform
