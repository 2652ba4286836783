/*
 * Sends loopback datagrams over Windows Sockets and picks unused ports for tests. The constructor
 * and FreeUdpPort() both go through StartSockets() before they open a socket. The constructor's
 * bound socket then stays in handle_ for sending and for the port query until the destructor
 * closes it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "events/loopback_sender.h"

namespace events_test {
namespace {

sockaddr_in Loopback(uint32_t address, uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(address);
  return where;
}

void StartSockets() {
  // The static initializer calls WSAStartup once, even if several threads arrive together; its
  // result is kept, so after a failure later calls throw too.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Windows Sockets did not start");
}

}  // namespace

LoopbackSender::LoopbackSender(uint32_t from) {
  if ((from >> 24) != 127) throw std::invalid_argument("loopback senders only");
  StartSockets();
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const sockaddr_in local = Loopback(from, 0);
  if (s == INVALID_SOCKET ||
      bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    throw std::runtime_error("cannot bind a loopback sender");
  }
  handle_ = static_cast<intptr_t>(s);
}

LoopbackSender::~LoopbackSender() { closesocket(static_cast<SOCKET>(handle_)); }

bool LoopbackSender::Send(uint16_t port, const std::vector<uint8_t>& bytes) {
  const sockaddr_in to = Loopback(kLoopback, port);
  // Winsock takes the length and returns the count as int, hence the casts; an empty datagram
  // returns 0 and counts as sent.
  return sendto(static_cast<SOCKET>(handle_), reinterpret_cast<const char*>(bytes.data()),
                static_cast<int>(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                sizeof to) == static_cast<int>(bytes.size());
}

uint16_t LoopbackSender::Port() const {
  sockaddr_in local{};
  int size = sizeof local;
  getsockname(static_cast<SOCKET>(handle_), reinterpret_cast<sockaddr*>(&local), &size);
  return ntohs(local.sin_port);
}

uint16_t FreeUdpPort() {
  StartSockets();
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  // Port 0 lets the system choose, and getsockname writes the choice back into local.
  sockaddr_in local = Loopback(0, 0);
  int size = sizeof local;
  if (s == INVALID_SOCKET ||
      bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    throw std::runtime_error("no free UDP port");
  }
  // The port is let go here so that the caller can bind it.
  closesocket(s);
  return ntohs(local.sin_port);
}

}  // namespace events_test
