#include "net.h"

#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tvlink::net {
namespace {

#ifdef _WIN32
using SockLen = int;
bool WouldBlock() {
  const int e = WSAGetLastError();
  return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}
void CloseHandle(Handle h) { closesocket(static_cast<SOCKET>(h)); }
SOCKET S(Handle h) { return static_cast<SOCKET>(h); }
#else
using SockLen = socklen_t;
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }
void CloseHandle(Handle h) { ::close(h); }
int S(Handle h) { return h; }
#endif

bool SetNonBlocking(Handle h) {
#ifdef _WIN32
  u_long on = 1;
  return ioctlsocket(S(h), FIONBIO, &on) == 0;
#else
  const int flags = fcntl(h, F_GETFL, 0);
  return flags >= 0 && fcntl(h, F_SETFL, flags | O_NONBLOCK) == 0;
#endif
}

Handle NewSocket(int type) {
  EnsureStarted();
#ifdef _WIN32
  const SOCKET s = ::socket(AF_INET, type, 0);
  if (s == INVALID_SOCKET) return kInvalid;
  const Handle h = static_cast<Handle>(s);
#else
  const int h = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (h < 0) return kInvalid;
#endif
  if (!SetNonBlocking(h)) {
    CloseHandle(h);
    return kInvalid;
  }
  return h;
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

void SetNoDelay(Handle h) {
  int on = 1;
  setsockopt(S(h), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

void EnsureStarted() {
#ifdef _WIN32
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
#endif
}

Socket& Socket::operator=(Socket&& other) noexcept {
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
  if (handle_ != kInvalid) CloseHandle(handle_);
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

Wait WaitReady(Handle handle, bool for_write, const Waker* waker, Deadline deadline) {
  const bool with_waker = waker && waker->Valid();
#ifdef _WIN32
  fd_set reads, writes, errors;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  FD_ZERO(&errors);
  FD_SET(S(handle), for_write ? &writes : &reads);
  // A failed connect shows in the error set on Windows.
  FD_SET(S(handle), &errors);
  if (with_waker) FD_SET(S(waker->Get()), &reads);
  timeval tv{};
  timeval* tvp = nullptr;
  if (!deadline.IsNever()) {
    const int ms = deadline.RemainingMs();
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    tvp = &tv;
  }
  const int n = select(0, &reads, &writes, &errors, tvp);
  if (n < 0) return Wait::kError;
  if (n == 0) return Wait::kTimeout;
  if (with_waker && FD_ISSET(S(waker->Get()), &reads)) return Wait::kWoken;
  return Wait::kReady;
#else
  pollfd fds[2] = {{handle, static_cast<short>(for_write ? POLLOUT : POLLIN), 0},
                   {with_waker ? waker->Get() : -1, POLLIN, 0}};
  for (;;) {
    const int n = poll(fds, with_waker ? 2 : 1, deadline.RemainingMs());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::kError;
    if (n == 0) return Wait::kTimeout;
    if (with_waker && fds[1].revents) return Wait::kWoken;
    // Errors and hang-ups count as ready: the following call reports them.
    return Wait::kReady;
  }
#endif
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
#ifndef _WIN32
  int on = 1;
  setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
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
#ifdef _WIN32
  const SOCKET c = accept(S(listener.Get()), nullptr, nullptr);
  if (c == INVALID_SOCKET) return false;
  Socket s(static_cast<Handle>(c));
#else
  const int c = accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return false;
  Socket s(c);
#endif
  if (!SetNonBlocking(s.Get())) return false;
  SetNoDelay(s.Get());
  out = std::move(s);
  return true;
}

IoStatus SendSome(Handle handle, const uint8_t* bytes, size_t count, size_t& done) {
  done = 0;
#ifdef _WIN32
  const int n = send(S(handle), reinterpret_cast<const char*>(bytes),
                     static_cast<int>(std::min<size_t>(count, 1 << 30)), 0);
#else
  const ssize_t n = send(handle, bytes, count, MSG_NOSIGNAL);
#endif
  if (n >= 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (WouldBlock()) return IoStatus::kTimeout;
#ifndef _WIN32
  if (errno == EINTR) return IoStatus::kTimeout;
  if (errno == EPIPE || errno == ECONNRESET) return IoStatus::kClosed;
#endif
  return IoStatus::kError;
}

IoStatus ReceiveSome(Handle handle, uint8_t* bytes, size_t count, size_t& done) {
  done = 0;
#ifdef _WIN32
  const int n = recv(S(handle), reinterpret_cast<char*>(bytes),
                     static_cast<int>(std::min<size_t>(count, 1 << 30)), 0);
#else
  const ssize_t n = recv(handle, bytes, count, 0);
#endif
  if (n > 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (n == 0) return IoStatus::kClosed;
  if (WouldBlock()) return IoStatus::kTimeout;
#ifdef _WIN32
  const int e = WSAGetLastError();
  if (e == WSAECONNRESET || e == WSAECONNABORTED || e == WSAESHUTDOWN) return IoStatus::kClosed;
#else
  if (errno == EINTR) return IoStatus::kTimeout;
  if (errno == ECONNRESET) return IoStatus::kClosed;
#endif
  return IoStatus::kError;
}

void ShutdownBoth(Handle handle) {
#ifdef _WIN32
  shutdown(S(handle), SD_BOTH);
#else
  shutdown(handle, SHUT_RDWR);
#endif
}

}  // namespace tvlink::net
