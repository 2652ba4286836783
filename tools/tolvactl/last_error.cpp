#include "last_error.h"

namespace tolvactl {

std::string LastErrorWords(int32_t code) {
  switch (code) {
    case 0:
      return "success";
    case 2:
      return "a command or data phase could not be sent";
    case 3:
      return "no reply or data phase arrived (failure or time-out)";
    case 4:
      return "invalid request: an argument out of range or a kind this terminal does not take";
    case 5:
      return "not done: the terminal refused, or the exchange stopped";
    case 6:
      return "no data";
    case 8:
      return "the terminal refused the fingerprint template";
    case -5:
      return "the terminal refused or stopped erasing the log";
    default:
      return "unknown error code " + std::to_string(code);
  }
}

}  // namespace tolvactl
