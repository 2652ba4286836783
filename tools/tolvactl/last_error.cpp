/*
 * Puts the library's numeric codes into words and reads a machine's last one. Codes the library
 * has no words for still give a text with their number.
 */
#include "last_error.h"

#include <tolva.h>

namespace tolvactl {

std::string LastErrorWords(int32_t code) {
  const char* words = TolvaLastErrorWords(code);
  return words != nullptr ? words : "unknown error code " + std::to_string(code);
}

int32_t LastErrorOf(int32_t machine) {
  // Set beforehand, so the result is defined even if the call writes nothing.
  int32_t code = TOLVA_NOT_DONE;
  _GetLastError(machine, &code);
  return code;
}

bool IsLinkLost(int32_t code) { return code == TOLVA_SEND_FAILED || code == TOLVA_RECEIVE_FAILED; }

std::string RelayReportWords(int32_t report) {
  const char* words = TolvaRelayReportWords(report);
  return words != nullptr ? words : "transport report " + std::to_string(report);
}

}  // namespace tolvactl
