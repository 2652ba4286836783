/*
 * Receives IPv4 UDP datagrams on one non-blocking Winsock socket. Open configures and binds the
 * socket before a receiver takes it over, and the destructor closes it. WaitReadable blocks for a
 * bounded time; Receive takes one datagram per call without blocking. Winsock must already be
 * started when Open runs.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/udp_socket.h"

namespace tolva::platform {
namespace {

SOCKET Socket(intptr_t handle) { return static_cast<SOCKET>(handle); }

}  // namespace

std::unique_ptr<UdpReceiver> UdpReceiver::Open(uint16_t port, int32_t receive_buffer_bytes) {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return nullptr;
  const BOOL on = TRUE;
  u_long non_blocking = 1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
    // No receiver owns the socket yet, so a failed step has to close it by hand.
    closesocket(s);
    return nullptr;
  }
  // The buffer size is only a request: if it is refused, the socket still opens with the size it
  // had.
  if (receive_buffer_bytes > 0) {
    (void)setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_buffer_bytes),
                     sizeof receive_buffer_bytes);
  }
  std::unique_ptr<UdpReceiver> receiver(new UdpReceiver(static_cast<intptr_t>(s)));
  int size = sizeof local;
  // For port 0 the system picks a free port during bind, so the real number is read back.
  if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
    receiver->port_ = ntohs(local.sin_port);
  }
  return receiver;
}

UdpReceiver::~UdpReceiver() { closesocket(Socket(handle_)); }

bool UdpReceiver::WaitReadable(int timeout_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Socket(handle_), &readable);
  // 2500 ms becomes 2 s and 500000 us. A timeout and a select error both give false.
  timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return select(0, &readable, nullptr, nullptr, &limit) > 0;
}

UdpReceive UdpReceiver::Receive(std::span<uint8_t> buffer, size_t& length, uint32_t& sender) {
  sockaddr_in from{};
  int from_size = sizeof from;
  const int got =
      recvfrom(Socket(handle_), reinterpret_cast<char*>(buffer.data()),
               static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from), &from_size);
  if (got == SOCKET_ERROR) {
    switch (WSAGetLastError()) {
      case WSAEWOULDBLOCK:
        return UdpReceive::kNothing;
      case WSAEMSGSIZE:  // the datagram did not fit and is gone
        return UdpReceive::kTooLong;
      default:  // also the port-unreachable reports (10054, 10060 under wine)
        return UdpReceive::kFailed;
    }
  }
  // Length and sender are set only here. An empty datagram arrives as length 0, and sender stays
  // in network byte order.
  length = static_cast<size_t>(got);
  sender = from.sin_addr.s_addr;
  return UdpReceive::kDatagram;
}

}  // namespace tolva::platform
