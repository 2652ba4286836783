#include "last_error.h"

#include "tvlink.h"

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
