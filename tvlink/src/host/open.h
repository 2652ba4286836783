// Making and opening host links of each kind.
#pragma once

#include <memory>
#include <string>

#include "host/host_session.h"

namespace tvlink {

struct Opened {
  OpenStatus status = OpenStatus::kNoAnswer;
  std::shared_ptr<HostSession> session;  // set when status is kOk
};

Opened OpenTcpSession(uint32_t address, uint16_t port, uint32_t key);
Opened OpenSerialSession(const std::string& path, uint32_t key);
// TVLINK_DEFAULT_LINK: "tcp:A.B.C.D:PORT", "serial:N", or a device path;
// unset: serial port 1.
Opened OpenDefaultSession(uint32_t key);
Opened OpenRelaySession(uint32_t relay_address, uint16_t port, uint32_t device_id, uint32_t key);

struct RelayQuery {
  OpenStatus status = OpenStatus::kRelayUnreachable;
  uint32_t devices = 0;
  int32_t round_trip_ms = 0;
};
// Asks the relay whether device_id is registered, without opening a link.
RelayQuery QueryRelay(uint32_t relay_address, uint16_t port, uint32_t device_id,
                      std::chrono::milliseconds timeout);

}  // namespace tvlink
