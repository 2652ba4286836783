#include "serial_failure.h"

#include <tolva.h>
#include <tvlink.h>

namespace tolvactl {
namespace {

// The link-opening packets a terminal answers a hello with.
constexpr int32_t kChallenge = 0x11;
constexpr int32_t kWelcome = 0x13;
constexpr int32_t kRefused = 0x14;

}  // namespace

SerialConnectWatch::SerialConnectWatch() {
  watching_ = _SetTranseiveCallback(reinterpret_cast<intptr_t>(&SerialConnectWatch::OnPacket),
                                    reinterpret_cast<intptr_t>(this),
                                    TVLINK_TRACE_RECEIVED | TVLINK_TRACE_CONTROL, 0) != 0;
}

SerialConnectWatch::~SerialConnectWatch() {
  if (watching_) _SetTranseiveCallback(0, 0, 0, 0);
}

void SerialConnectWatch::OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t) {
  auto* self = reinterpret_cast<SerialConnectWatch*>(context);
  if (direction != TVLINK_TRACE_DIRECTION_RECEIVED) return;
  if (kind == kChallenge || kind == kWelcome || kind == kRefused) self->answered_ = true;
  if (kind == kRefused) self->refused_ = true;
  if (kind == kWelcome) self->welcomed_ = true;
}

std::string SerialConnectWatch::Words() const {
  if (!watching_) {
    return "the port opens, but the link failed: no terminal answered, or it refused the key";
  }
  if (welcomed_) {
    return "the link is up, but the terminal did not identify itself (no answer to the "
           "identification command)";
  }
  if (refused_) {
    return "a terminal answered but refused the link: a wrong key (--key, TOLVA_KEY or the "
           "terminal's entry), or a protocol version it does not speak";
  }
  if (answered_) {
    return "a terminal answered but the key exchange did not finish: a wrong key, or a "
           "terminal that does not prove the key it should know";
  }
  return "the port opens, but no terminal answered on it (check the cable, the port and the "
         "line rate, --baud)";
}

}  // namespace tolvactl
