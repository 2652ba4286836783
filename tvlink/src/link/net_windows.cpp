/*
 * Implements the same primitives on Windows Sockets. NewSocket starts the library before it
 * creates a socket, so code that gets its handles there needs no start-up call of its own.
 * Transfers make one attempt and report kTimeout when they would block; WaitReady then waits with
 * select. Failures are read from WSAGetLastError, not errno, and must be fetched before another
 * socket call replaces them.
 */
#include <algorithm>
#include <mutex>

#include "link/socket_system.h"

namespace tvlink::net {
namespace {

// Windows Sockets move at most an int's worth of bytes per call.
int ChunkSize(size_t count) { return static_cast<int>(std::min<size_t>(count, 1 << 30)); }

}  // namespace

// A non-blocking connect still under way reports WSAEWOULDBLOCK here, so Connect goes on to wait
// for it.
bool WouldBlock() {
  const int e = WSAGetLastError();
  return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}

void CloseSocket(Handle h) { closesocket(S(h)); }

bool SetNonBlocking(Handle h) {
  u_long on = 1;
  return ioctlsocket(S(h), FIONBIO, &on) == 0;
}

Handle NewSocket(int type) {
  EnsureStarted();
  const SOCKET s = ::socket(AF_INET, type, 0);
  if (s == INVALID_SOCKET) return kInvalid;
  const Handle h = static_cast<Handle>(s);
  if (!SetNonBlocking(h)) {
    CloseSocket(h);
    return kInvalid;
  }
  return h;
}

Handle AcceptOne(Handle listener) {
  const SOCKET c = accept(S(listener), nullptr, nullptr);
  return c == INVALID_SOCKET ? kInvalid : static_cast<Handle>(c);
}

// Does nothing, because on Windows SO_REUSEADDR would let a second socket bind a port that is
// already in use.
void AllowAddressReuse(Handle) {}

void EnsureStarted() {
  static std::once_flag once;
  // call_once makes threads that arrive together wait until the first has finished the start-up.
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

Wait WaitReady(Handle handle, bool for_write, const Waker* waker, Deadline deadline) {
  const bool with_waker = waker && waker->Valid();
  // select overwrites the sets with its results, so they are built afresh for each call.
  fd_set reads, writes, errors;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  FD_ZERO(&errors);
  FD_SET(S(handle), for_write ? &writes : &reads);
  // A failed connect shows in the error set on Windows.
  FD_SET(S(handle), &errors);
  // The waker goes into the read set even when the wait is for writing, since a wake shows up as
  // an incoming datagram.
  if (with_waker) FD_SET(S(waker->Get()), &reads);
  timeval tv{};
  // A null pointer makes select wait without limit, which is how a deadline of never is passed on.
  timeval* tvp = nullptr;
  if (!deadline.IsNever()) {
    const int ms = deadline.RemainingMs();
    // 2500 ms becomes 2 s and 500000 us. A passed deadline gives zero for both, so select only
    // polls.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    tvp = &tv;
  }
  // Windows ignores the first argument, which POSIX needs as the highest descriptor plus one.
  const int n = select(0, &reads, &writes, &errors, tvp);
  if (n < 0) return Wait::kError;
  if (n == 0) return Wait::kTimeout;
  if (with_waker && FD_ISSET(S(waker->Get()), &reads)) return Wait::kWoken;
  return Wait::kReady;
}

IoStatus SendSome(Handle handle, const uint8_t* bytes, size_t count, size_t& done) {
  done = 0;
  // A count above 1 GiB is cut to 1 GiB, and the system may take less still, so the caller has to
  // go on from `done`.
  const int n = send(S(handle), reinterpret_cast<const char*>(bytes), ChunkSize(count), 0);
  if (n >= 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (WouldBlock()) return IoStatus::kTimeout;
  return IoStatus::kError;
}

IoStatus ReceiveSome(Handle handle, uint8_t* bytes, size_t count, size_t& done) {
  done = 0;
  const int n = recv(S(handle), reinterpret_cast<char*>(bytes), ChunkSize(count), 0);
  if (n > 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (n == 0) return IoStatus::kClosed;
  if (WouldBlock()) return IoStatus::kTimeout;
  const int e = WSAGetLastError();
  // A reset, an aborted connection and a receive after shutdown all count as the end of the link,
  // not as a device failure.
  if (e == WSAECONNRESET || e == WSAECONNABORTED || e == WSAESHUTDOWN) return IoStatus::kClosed;
  return IoStatus::kError;
}

IoStatus SendPieces(Handle handle, std::span<const std::span<const uint8_t>> pieces, size_t& done) {
  done = 0;
  if (pieces.size() > kMaxPieces) return IoStatus::kError;
  WSABUF buffers[kMaxPieces];
  for (size_t i = 0; i < pieces.size(); ++i) {
    // WSABUF has no const form; WSASend only reads the bytes.
    buffers[i].buf = reinterpret_cast<char*>(const_cast<uint8_t*>(pieces[i].data()));
    buffers[i].len = static_cast<ULONG>(ChunkSize(pieces[i].size()));
  }
  DWORD sent = 0;
  if (WSASend(S(handle), buffers, static_cast<DWORD>(pieces.size()), &sent, 0, nullptr, nullptr) ==
      0) {
    done = sent;
    return IoStatus::kOk;
  }
  if (WouldBlock()) return IoStatus::kTimeout;
  return IoStatus::kError;
}

IoStatus ReceivePieces(Handle handle, std::span<const std::span<uint8_t>> pieces, size_t& done) {
  done = 0;
  if (pieces.size() > kMaxPieces) return IoStatus::kError;
  WSABUF buffers[kMaxPieces];
  for (size_t i = 0; i < pieces.size(); ++i) {
    buffers[i].buf = reinterpret_cast<char*>(pieces[i].data());
    buffers[i].len = static_cast<ULONG>(ChunkSize(pieces[i].size()));
  }
  DWORD got = 0;
  // WSARecv both reads and writes the flags, so they need a variable set to 0 beforehand.
  DWORD flags = 0;
  if (WSARecv(S(handle), buffers, static_cast<DWORD>(pieces.size()), &got, &flags, nullptr,
              nullptr) == 0) {
    // WSARecv reports an ended stream as a success with no bytes, so this test keeps kOk from
    // being returned with nothing.
    if (got == 0) return IoStatus::kClosed;
    done = got;
    return IoStatus::kOk;
  }
  if (WouldBlock()) return IoStatus::kTimeout;
  const int e = WSAGetLastError();
  if (e == WSAECONNRESET || e == WSAECONNABORTED || e == WSAESHUTDOWN) return IoStatus::kClosed;
  return IoStatus::kError;
}

// Stops traffic but keeps the handle, which still has to go to CloseSocket.
void ShutdownBoth(Handle handle) { shutdown(S(handle), SD_BOTH); }

}  // namespace tvlink::net
