// The few socket operations the links need, the same on POSIX and Windows
// Sockets. Sockets are always non-blocking; waits go through WaitReady so
// that every one honours a deadline and can be woken by a Waker.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "link/deadline.h"
#include "link/link.h"

namespace tvlink::net {

#ifdef _WIN32
using Handle = uintptr_t;
inline constexpr Handle kInvalid = ~Handle(0);
#else
using Handle = int;
inline constexpr Handle kInvalid = -1;
#endif

// Starts Windows Sockets once per process; nothing on POSIX.
void EnsureStarted();

class Socket {
 public:
  Socket() = default;
  explicit Socket(Handle handle) : handle_(handle) {}
  Socket(Socket&& other) noexcept : handle_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Reset(); }

  Handle Get() const { return handle_; }
  bool Valid() const { return handle_ != kInvalid; }
  Handle Release();
  void Reset();

 private:
  Handle handle_ = kInvalid;
};

// Wakes threads waiting in WaitReady from any thread: a loopback datagram
// socket connected to itself becomes readable once Wake was called.
class Waker {
 public:
  Waker();
  void Wake();
  Handle Get() const { return socket_.Get(); }
  bool Valid() const { return socket_.Valid(); }

 private:
  Socket socket_;
};

enum class Wait { kReady, kWoken, kTimeout, kError };

// Waits until `handle` is readable (or writable) or `waker` (when valid)
// was woken, or the deadline passes. Handle may be any descriptor on POSIX
// (serial lines use it too); a socket on Windows.
Wait WaitReady(Handle handle, bool for_write, const Waker* waker, Deadline deadline);

// WaitReady as a link reports it: woken means the link was closed.
IoStatus WaitForIo(Handle handle, bool for_write, const Waker* waker, Deadline deadline);

// IPv4 address, first octet in the top byte, to text and back.
std::string FormatIpv4(uint32_t address);
bool ParseIpv4(const std::string& text, uint32_t& address);

// Connects to address:port within the deadline; kOk and a connected,
// non-blocking socket with TCP_NODELAY, or kTimeout / kError (refused, also
// an address outside TVLINK_ALLOWED_NETWORKS, before anything is sent), or
// kClosed when `waker` (if given) was woken: a listener that stops. Every TCP
// connect of the transport, host and terminal side, comes through here.
IoStatus Connect(uint32_t address, uint16_t port, Deadline deadline, Socket& out,
                 const Waker* waker = nullptr);

// Listens on address:port (port 0: a free port, written back).
bool Listen(uint32_t address, uint16_t& port, Socket& out);
// Accepts one pending connection (call after WaitReady said readable).
bool Accept(const Socket& listener, Socket& out);

// One send or receive without waiting; `done` bytes moved. kTimeout means
// "would block".
IoStatus SendSome(Handle handle, const uint8_t* bytes, size_t count, size_t& done);
IoStatus ReceiveSome(Handle handle, uint8_t* bytes, size_t count, size_t& done);
// The same for several pieces in one system call (a gathered send, a
// scattered receive), at most kMaxPieces of them.
inline constexpr size_t kMaxPieces = 4;
IoStatus SendPieces(Handle handle, std::span<const std::span<const uint8_t>> pieces, size_t& done);
IoStatus ReceivePieces(Handle handle, std::span<const std::span<uint8_t>> pieces, size_t& done);
// Stops both directions; a peer's read then sees the end of the stream.
void ShutdownBoth(Handle handle);

}  // namespace tvlink::net
