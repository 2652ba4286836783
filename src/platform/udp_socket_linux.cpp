/*
 * Binds a non-blocking UDP socket and takes one datagram per recvmsg. WaitReadable does the
 * waiting, and Receive can then be called until it reports kNothing. A received datagram may carry
 * the kernel's drop count, which Receive folds into overflows_, so that total advances only while
 * datagrams are being read.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/udp_socket.h"

namespace tolva::platform {
namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

void RaiseReceiveBuffer(int fd, int32_t bytes) {
  if (bytes <= 0) return;
  // The forced form passes the system's cap (net.core.rmem_max) where the
  // process may; the plain one is the fallback.
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0) return;
  (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

}  // namespace

std::unique_ptr<UdpReceiver> UdpReceiver::Open(uint16_t port, int32_t receive_buffer_bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  const int on = 1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    close(fd);
    return nullptr;
  }
  RaiseReceiveBuffer(fd, receive_buffer_bytes);
  // Each receive then says how many datagrams the full queue cost so far.
  (void)setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  // From here the receiver owns the descriptor and its destructor closes it; the failure path
  // above has to close it by hand.
  std::unique_ptr<UdpReceiver> receiver(new UdpReceiver(fd));
  socklen_t size = sizeof local;
  // For port 0 the system chooses during bind, so the real port is read back; if that fails, port_
  // stays 0.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
    receiver->port_ = ntohs(local.sin_port);
  }
  return receiver;
}

UdpReceiver::~UdpReceiver() { close(Fd(handle_)); }

bool UdpReceiver::WaitReadable(int timeout_ms) {
  pollfd wanted{Fd(handle_), POLLIN, 0};
  // An interrupted poll returns -1 and so looks like a time-out to the caller.
  return poll(&wanted, 1, timeout_ms) > 0 && (wanted.revents & POLLIN) != 0;
}

UdpReceive UdpReceiver::Receive(std::span<uint8_t> buffer, size_t& length, uint32_t& sender) {
  sockaddr_in from{};
  iovec part{buffer.data(), buffer.size()};
  // Room for one 32-bit counter with its header and padding, aligned because it is read as
  // cmsghdr.
  alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(uint32_t))];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = recvmsg(Fd(handle_), &message, 0);
  if (got < 0) {
    return errno == EAGAIN || errno == EWOULDBLOCK ? UdpReceive::kNothing : UdpReceive::kFailed;
  }
  // The count is taken before the truncation check, so a datagram that is too long still updates
  // it.
  for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
    if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SO_RXQ_OVFL) {
      uint32_t dropped = 0;  // the socket's running count, wrapping at 2^32
      std::memcpy(&dropped, CMSG_DATA(item), sizeof dropped);
      // The low 32 bits of the total equal the last count seen, so unsigned subtraction gives the
      // increase even across a wrap: from 4294967290 to 4 adds 10.
      const uint32_t before = static_cast<uint32_t>(overflows_);
      overflows_ += static_cast<uint32_t>(dropped - before);
    }
  }
  // The kernel has already discarded the rest of the datagram; length and sender are left
  // unwritten.
  if ((message.msg_flags & MSG_TRUNC) != 0) return UdpReceive::kTooLong;
  length = static_cast<size_t>(got);
  sender = from.sin_addr.s_addr;
  return UdpReceive::kDatagram;
}

}  // namespace tolva::platform
