// Windows: the debugger output, always.
#include <windows.h>

#include <string>

#include "platform/debug_output.h"

namespace tolva::platform {

void DebugOutput(std::string_view line) {
  // The line is ASCII: widen it byte by byte.
  std::wstring wide(line.begin(), line.end());
  OutputDebugStringW(wide.c_str());
}

}  // namespace tolva::platform
