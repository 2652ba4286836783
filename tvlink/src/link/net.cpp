#include "link/net.h"

#include <tvlink/address_policy.h>

#include "link/socket_system.h"

namespace tvlink::net {
namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

// Turns off the batching of small writes, which could hold a short packet back. The result is
// ignored because the connection works without it.
void SetNoDelay(Handle h) {
  int on = 1;
  setsockopt(S(h), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test a self-move would close the handle and leave the socket invalid.
  if (this != &other) {
    Reset();
    handle_ = other.Release();
  }
  return *this;
}

Handle Socket::Release() {
  const Handle h = handle_;
  handle_ = kInvalid;
  return h;
}

void Socket::Reset() {
  if (handle_ != kInvalid) CloseSocket(handle_);
  handle_ = kInvalid;
}

Waker::Waker() {
  Socket s(NewSocket(SOCK_DGRAM));
  if (!s.Valid()) return;
  sockaddr_in sa = MakeAddress(0x7F000001, 0);
  SockLen len = sizeof sa;
  if (bind(S(s.Get()), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(S(s.Get()), reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      connect(S(s.Get()), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    return;
  }
  socket_ = std::move(s);
}

void Waker::Wake() {
  if (!socket_.Valid()) return;
  const char byte = 1;
  // The socket is non-blocking, so this cannot stall. A datagram dropped because the buffer is
  // full does no harm: the socket is readable already.
  send(S(socket_.Get()), &byte, 1, 0);
}

IoStatus WaitForIo(Handle handle, bool for_write, const Waker* waker, Deadline deadline) {
  switch (WaitReady(handle, for_write, waker, deadline)) {
    case Wait::kReady:
      return IoStatus::kOk;
    case Wait::kWoken:
      return IoStatus::kClosed;
    case Wait::kTimeout:
      return IoStatus::kTimeout;
    case Wait::kError:
      break;
  }
  return IoStatus::kError;
}

std::string FormatIpv4(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool ParseIpv4(const std::string& text, uint32_t& address) {
  in_addr in{};
  if (inet_pton(AF_INET, text.c_str(), &in) != 1) return false;
  address = ntohl(in.s_addr);
  return true;
}

IoStatus Connect(uint32_t address, uint16_t port, Deadline deadline, Socket& out,
                 const Waker* waker) {
  // Refused before a socket exists: nothing leaves for an address outside
  // TVLINK_ALLOWED_NETWORKS.
  if (!AddressAllowed(address)) return IoStatus::kError;
  Socket s(NewSocket(SOCK_STREAM));
  if (!s.Valid()) return IoStatus::kError;
  const sockaddr_in sa = MakeAddress(address, port);
  if (connect(S(s.Get()), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    if (!WouldBlock()) return IoStatus::kError;
    const Wait w = WaitReady(s.Get(), true, waker, deadline);
    if (w == Wait::kTimeout) return IoStatus::kTimeout;
    if (w == Wait::kWoken) return IoStatus::kClosed;
    if (w != Wait::kReady) return IoStatus::kError;
    int error = 0;
    SockLen len = sizeof error;
    if (getsockopt(S(s.Get()), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0 ||
        error != 0) {
      return IoStatus::kError;
    }
  }
  SetNoDelay(s.Get());
  out = std::move(s);
  return IoStatus::kOk;
}

bool Listen(uint32_t address, uint16_t& port, Socket& out) {
  Socket s(NewSocket(SOCK_STREAM));
  if (!s.Valid()) return false;
  // Has to come before bind to have an effect on it.
  AllowAddressReuse(s.Get());
  sockaddr_in sa = MakeAddress(address, port);
  SockLen len = sizeof sa;
  if (bind(S(s.Get()), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      listen(S(s.Get()), 16) != 0 ||
      getsockname(S(s.Get()), reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    return false;
  }
  port = ntohs(sa.sin_port);
  out = std::move(s);
  return true;
}

bool Accept(const Socket& listener, Socket& out) {
  Socket s(AcceptOne(listener.Get()));
  // The accepted socket is made non-blocking explicitly, since Linux does not pass that mode on
  // from the listener.
  if (!s.Valid() || !SetNonBlocking(s.Get())) return false;
  SetNoDelay(s.Get());
  out = std::move(s);
  return true;
}

}  // namespace tvlink::net
