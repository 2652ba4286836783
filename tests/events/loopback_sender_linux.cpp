/*
 * Sends test datagrams through IPv4 UDP sockets and finds unused port numbers. The constructor
 * leaves a bound descriptor in handle_, which sending and the port query use until the destructor
 * closes it. Addresses and ports stay in host order until Loopback() converts them for the socket
 * calls.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace

LoopbackSender::LoopbackSender(uint32_t from) {
  // The top byte decides: 0x7F000002 >> 24 is 0x7F, or 127, and passes.
  if ((from >> 24) != 127) throw std::invalid_argument("loopback senders only");
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in local = Loopback(from, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    throw std::runtime_error("cannot bind a loopback sender");
  }
  handle_ = fd;
}

LoopbackSender::~LoopbackSender() { close(static_cast<int>(handle_)); }

bool LoopbackSender::Send(uint16_t port, const std::vector<uint8_t>& bytes) {
  const sockaddr_in to = Loopback(kLoopback, port);
  // For an empty vector sendto returns 0, which equals the size, so an empty datagram counts as
  // sent.
  return sendto(static_cast<int>(handle_), bytes.data(), bytes.size(), 0,
                reinterpret_cast<const sockaddr*>(&to),
                sizeof to) == static_cast<ssize_t>(bytes.size());
}

uint16_t LoopbackSender::Port() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&local), &size);
  return ntohs(local.sin_port);
}

uint16_t FreeUdpPort() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Address 0 binds all interfaces and port 0 lets the system choose; getsockname then overwrites
  // local with the chosen port.
  sockaddr_in local = Loopback(0, 0);
  socklen_t size = sizeof local;
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    throw std::runtime_error("no free UDP port");
  }
  close(fd);
  return ntohs(local.sin_port);
}

}  // namespace events_test
