#include "serial_failure.h"

namespace tolvactl {

std::string SerialLinkWords(LinkStage stage) {
  switch (stage) {
    case LinkStage::kKeyless:
      return "a terminal answered but " + KeylessWords();
    case LinkStage::kUp:
      return "the link is up, but the terminal did not identify itself (no answer to the "
             "identification command)";
    case LinkStage::kRefused:
      return "a terminal answered but refused the link: a wrong key (--key, TOLVA_KEY or the "
             "terminal's entry), or a protocol version it does not speak";
    case LinkStage::kAnswered:
      return "a terminal answered but the key exchange did not finish: a wrong key, or a "
             "terminal that does not prove the key it should know";
    case LinkStage::kNoAnswer:
      return "the port opens, but no terminal answered on it (check the cable, the port and "
             "the line rate, --baud)";
    case LinkStage::kUnwatched:
      break;
  }
  return "the port opens, but the link failed: no terminal answered, or it refused the key";
}

}  // namespace tolvactl
