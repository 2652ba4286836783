// What identification found out about a connected terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report.h"

namespace tolvactl {

// The library reports the family it identified only in its diagnostic line
// ("TOLVA: type = %d, version = %x"), which on Linux goes to standard error
// when TOLVA_DEBUG is set. While one of these lives, that line is switched on
// and kept from the terminal; other standard-error output passes through
// when it ends. On Windows the line goes to the debugger and the family stays
// unknown.
class IdentificationCapture {
 public:
  IdentificationCapture();
  ~IdentificationCapture();
  IdentificationCapture(const IdentificationCapture&) = delete;
  IdentificationCapture& operator=(const IdentificationCapture&) = delete;

  // The family of the last identification line seen, once Finish ran.
  std::optional<int> Finish();

 private:
  int saved_fd_ = -1;
  std::string file_;
  std::string previous_setting_;
  bool had_setting_ = false;
  bool finished_ = false;
  std::optional<int> family_;
};

// Adds "identified", "version" (from _GetInternalFwVer) and, when known, the
// "family".
void AddIdentification(Report& report, int32_t machine, std::optional<int> family);

}  // namespace tolvactl
