/*
 * Supplies the transport calls as directly linked functions, and local time through localtime_r,
 * which fills the caller's own buffer.
 */
#include <time.h>

#include "e2e/host_platform.h"

namespace e2e {

TransportCalls LoadTransportCalls() {
  return {&tvlink_select_machine, &tvlink_open_tcp,      &tvlink_send_command,
          &tvlink_receive_reply,  &tvlink_receive_block, &tvlink_close};
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace e2e
