// The library's only diagnostic channel. On Windows the debugger output
// (OutputDebugStringW). On Linux standard error, and only when the setting
// TOLVA_DEBUG is set to a value other than "0" or empty.
#pragma once

#include <string_view>

namespace tolva::platform {

void DebugOutput(std::string_view line);

}  // namespace tolva::platform
