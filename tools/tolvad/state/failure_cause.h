// Why a terminal was not collected, as a few kinds that a metric's label
// can take (the causes' own words name ports and numbers, which would make
// a label of every failure).
#pragma once

#include <string>

namespace tolvad {

// "unreachable", "identification", "lease", "unsupported_link", "database",
// "stopped" or "terminal" (the terminal failed mid-read).
std::string FailureKind(const std::string& cause);

}  // namespace tolvad
