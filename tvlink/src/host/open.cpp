/*
 * Opens links over TCP, a serial line or a relay and hands back a session only once its handshake
 * has succeeded. Each path first gets a transport, wraps it in a HostSession and runs Open on it
 * under a deadline; on failure only the status is returned. A relay link needs one more step, a
 * connect request that must be answered before the handshake starts on the same channel.
 * QueryRelay sends a single request and creates no session.
 */
#include "host/open.h"

#include <cstdlib>

#include "host/settings.h"
#include "host/trace.h"
#include "link/net.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "wire/bytes.h"

namespace tvlink {
namespace {

Opened OpenOver(std::unique_ptr<Link> link, uint32_t key, Deadline deadline) {
  auto session = std::make_shared<HostSession>(std::move(link));
  const OpenStatus status = session->Open(key, deadline);
  // The session is not returned, so this function's reference is the last and the link goes with
  // it.
  if (status != OpenStatus::kOk) return {status, nullptr};
  return {status, std::move(session)};
}

// Sends one relay request and reads its RESULT; the payload of RESULT is
// left in `result`.
OpenStatus RelayRequest(PacketChannel& channel, PacketKind kind, std::span<const uint8_t> payload,
                        Deadline deadline, Packet& result) {
  if (channel.Send(kind, 0, payload, deadline) != IoStatus::kOk) {
    return OpenStatus::kRelayUnreachable;
  }
  const IoStatus s = channel.Receive(result, deadline);
  // A silent relay is told apart from a broken connection, which is reported as unreachable.
  if (s == IoStatus::kTimeout) return OpenStatus::kNoAnswer;
  if (s != IoStatus::kOk) return OpenStatus::kRelayUnreachable;
  if (result.header.kind != PacketKind::kRelayResult || result.payload.size() < 4) {
    return OpenStatus::kProtocol;
  }
  return static_cast<OpenStatus>(Get32(result.payload, 0));
}

}  // namespace

Opened OpenTcpSession(uint32_t address, uint16_t port, uint32_t key) {
  // One deadline covers connecting and the handshake, so a slow connect leaves less time for the
  // rest.
  const Deadline deadline = Deadline::In(OpenTimeout());
  std::unique_ptr<Link> link;
  if (ConnectTcp(address, port, deadline, link) != IoStatus::kOk) {
    return {OpenStatus::kRelayUnreachable, nullptr};
  }
  return OpenOver(std::move(link), key, deadline);
}

Opened OpenSerialSession(const std::string& path, uint32_t key) {
  auto link = OpenSerialDevice(path, SerialBaud());
  if (!link) return {OpenStatus::kRelayUnreachable, nullptr};
  // The clock starts after the device is open, so the handshake gets the whole time-out.
  return OpenOver(std::move(link), key, Deadline::In(OpenTimeout()));
}

Opened OpenDefaultSession(uint32_t key) {
  const std::string target = Setting("TVLINK_DEFAULT_LINK");
  // With nothing configured, serial port 1 is the default.
  if (target.empty()) return OpenSerialSession(SerialPath(1), key);
  if (target.rfind("tcp:", 0) == 0) {
    const std::string rest = target.substr(4);
    const size_t colon = rest.rfind(':');
    uint32_t address = 0;
    if (colon == std::string::npos || !net::ParseIpv4(rest.substr(0, colon), address)) {
      return {OpenStatus::kBadArgument, nullptr};
    }
    // Parsing starts just past the last colon. Text that is not a number gives 0, which the range
    // check refuses before the cast to 16 bits.
    const long port = std::strtol(rest.c_str() + colon + 1, nullptr, 10);
    if (port <= 0 || port > 65535) return {OpenStatus::kBadArgument, nullptr};
    return OpenTcpSession(address, static_cast<uint16_t>(port), key);
  }
  if (target.rfind("serial:", 0) == 0) {
    // Skips the seven characters of the prefix, so "serial:3" opens port 3.
    const long port = std::strtol(target.c_str() + 7, nullptr, 10);
    if (port < 1) return {OpenStatus::kBadArgument, nullptr};
    return OpenSerialSession(SerialPath(static_cast<int>(port)), key);
  }
  // Anything without a known prefix is taken as a device path.
  return OpenSerialSession(target, key);
}

Opened OpenRelaySession(uint32_t relay_address, uint16_t port, uint32_t device_id, uint32_t key) {
  const Deadline deadline = Deadline::In(OpenTimeout());
  std::unique_ptr<Link> link;
  if (ConnectTcp(relay_address, port, deadline, link) != IoStatus::kOk) {
    return {OpenStatus::kRelayUnreachable, nullptr};
  }
  // Made before the relay request so that the request and the handshake share one channel and its
  // link.
  auto session = std::make_shared<HostSession>(std::move(link));
  uint8_t id[4];
  Put32(id, device_id);
  Packet result;
  const OpenStatus relayed =
      RelayRequest(session->Channel(), PacketKind::kRelayConnect, id, deadline, result);
  if (relayed != OpenStatus::kOk) return {relayed, nullptr};
  // From here the relay only copies bytes: the key check is end to end.
  const OpenStatus status = session->Open(key, deadline);
  if (status != OpenStatus::kOk) return {status, nullptr};
  return {status, std::move(session)};
}

RelayQuery QueryRelay(uint32_t relay_address, uint16_t port, uint32_t device_id,
                      std::chrono::milliseconds timeout) {
  const auto start = Clock::now();
  const Deadline deadline = Deadline::In(timeout);
  std::unique_ptr<Link> link;
  // An unreachable relay returns the default-constructed result, with no time measured.
  if (ConnectTcp(relay_address, port, deadline, link) != IoStatus::kOk) return {};
  PacketChannel channel(std::move(link), {.observer = TracePacket});
  uint8_t id[4];
  Put32(id, device_id);
  Packet result;
  RelayQuery query;
  query.status = RelayRequest(channel, PacketKind::kRelayQuery, id, deadline, result);
  // The request may have failed before a result arrived, so the kind is checked again. The count
  // follows the 4-byte status, hence at least 8 bytes; it is read whatever the status says.
  if (result.header.kind == PacketKind::kRelayResult && result.payload.size() >= 8) {
    query.devices = Get32(result.payload, 4);
  }
  // Measured from before the connect, so it includes connection set-up as well as the request.
  query.round_trip_ms = static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  return query;
}

}  // namespace tvlink
