// TolvaRelayReportWords: our extension export that puts the transport's
// report on a relay open (the link_info of _ConnectP2p) into words.
#include <tvlink.h>

#include "frame/export.h"

static_assert(TOLVA_RELAY_OK == TVLINK_P2P_OK &&
              TOLVA_RELAY_UNREACHABLE == TVLINK_P2P_RELAY_UNREACHABLE &&
              TOLVA_RELAY_NOT_REGISTERED == TVLINK_P2P_NOT_REGISTERED &&
              TOLVA_RELAY_KEY_REFUSED == TVLINK_P2P_KEY_REFUSED &&
              TOLVA_RELAY_NO_ANSWER == TVLINK_P2P_NO_ANSWER &&
              TOLVA_RELAY_BAD_ARGUMENT == TVLINK_P2P_BAD_ARGUMENT &&
              TOLVA_RELAY_PROTOCOL == TVLINK_P2P_PROTOCOL);

const char* TolvaRelayReportWords(int32_t report) {
  switch (report) {
    case TOLVA_RELAY_OK:
      return "opened";
    case TOLVA_RELAY_UNREACHABLE:
      return "the relay is unreachable";
    case TOLVA_RELAY_NOT_REGISTERED:
      return "no terminal is registered under that device id";
    case TOLVA_RELAY_KEY_REFUSED:
      return "the terminal refused the key";
    case TOLVA_RELAY_NO_ANSWER:
      return "the terminal did not answer";
    case TOLVA_RELAY_BAD_ARGUMENT:
      return "bad relay address or device id";
    case TOLVA_RELAY_PROTOCOL:
      return "the relay or terminal broke the protocol";
    default:
      return nullptr;
  }
}
