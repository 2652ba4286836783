/*
 * Turns two separate sets of numeric codes, the library's last error and the relay transport's
 * report, into words, putting the number itself in the text for a code it has no words for.
 */
#include "last_error.h"

#include <tolva_errors.h>
#include <tvlink.h>

namespace tolvactl {

std::string LastErrorWords(int32_t code) {
  const char* words = TolvaLastErrorWords(code);
  // A null from the library means it has no words for this code, so the number is shown instead.
  return words != nullptr ? words : "unknown error code " + std::to_string(code);
}

std::string RelayReportWords(int32_t report) {
  switch (report) {
    case TVLINK_P2P_OK:
      return "opened";
    case TVLINK_P2P_RELAY_UNREACHABLE:
      return "the relay is unreachable";
    case TVLINK_P2P_NOT_REGISTERED:
      return "no terminal is registered under that device id";
    case TVLINK_P2P_KEY_REFUSED:
      return "the terminal refused the key";
    case TVLINK_P2P_NO_ANSWER:
      return "the terminal did not answer";
    case TVLINK_P2P_BAD_ARGUMENT:
      return "bad relay address or device id";
    case TVLINK_P2P_PROTOCOL:
      return "the relay or terminal broke the protocol";
    default:
      return "transport report " + std::to_string(report);
  }
}

}  // namespace tolvactl
