#include "state/failure_cause.h"

#include <array>
#include <utility>

namespace tolvad {

std::string FailureKind(const std::string& cause) {
  // The collector's words for each kind (collector/collect, collector/store);
  // the first that the cause holds gives its kind.
  static constexpr std::array<std::pair<const char*, const char*>, 9> kKinds{{
      {"did not open", "unreachable"},
      {"was not reached through the relay", "unreachable"},
      {"did not identify", "identification"},
      {"lease", "lease"},
      {"serial terminals are not collected", "unsupported_link"},
      {"PostgreSQL", "database"},
      {"SQLite", "database"},
      {"database", "database"},
      {"stopped", "stopped"},
  }};
  for (const auto& [words, kind] : kKinds) {
    if (cause.find(words) != std::string::npos) return kind;
  }
  return "terminal";
}

}  // namespace tolvad
