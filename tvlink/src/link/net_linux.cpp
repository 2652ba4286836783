/*
 * Implements the socket primitives with Linux system calls. Transfers make one attempt each and
 * translate errno into an IoStatus, while WaitReady does the blocking with poll. A caller
 * alternates the two: try, wait on kTimeout, try again. Error codes must be read straight after
 * the failing call, before another call can change errno.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "link/socket_system.h"

namespace tvlink::net {

// EINPROGRESS is what a non-blocking connect reports while it is still under way.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }

void CloseSocket(Handle h) { ::close(h); }

bool SetNonBlocking(Handle h) {
  // The current flags are read first so that setting O_NONBLOCK keeps the others.
  const int flags = fcntl(h, F_GETFL, 0);
  return flags >= 0 && fcntl(h, F_SETFL, flags | O_NONBLOCK) == 0;
}

Handle NewSocket(int type) {
  // Close-on-exec keeps the socket from leaking into programs the host starts.
  const int h = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (h < 0) return kInvalid;
  if (!SetNonBlocking(h)) {
    CloseSocket(h);
    return kInvalid;
  }
  return h;
}

Handle AcceptOne(Handle listener) {
  const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  return c < 0 ? kInvalid : c;
}

void AllowAddressReuse(Handle h) {
  int on = 1;
  setsockopt(h, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void EnsureStarted() {}

Wait WaitReady(Handle handle, bool for_write, const Waker* waker, Deadline deadline) {
  const bool with_waker = waker && waker->Valid();
  pollfd fds[2] = {{handle, static_cast<short>(for_write ? POLLOUT : POLLIN), 0},
                   {with_waker ? waker->Get() : -1, POLLIN, 0}};
  for (;;) {
    // The time left is worked out again on each pass, so repeated signals do not lengthen the
    // wait.
    const int n = poll(fds, with_waker ? 2 : 1, deadline.RemainingMs());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::kError;
    if (n == 0) return Wait::kTimeout;
    // The waker is looked at first: when data and a wake arrive together, the wake wins.
    if (with_waker && fds[1].revents) return Wait::kWoken;
    // Errors and hang-ups count as ready: the following call reports them.
    return Wait::kReady;
  }
}

IoStatus SendSome(Handle handle, const uint8_t* bytes, size_t count, size_t& done) {
  done = 0;
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which
  // by default ends the process.
  const ssize_t n = send(handle, bytes, count, MSG_NOSIGNAL);
  if (n >= 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (WouldBlock() || errno == EINTR) return IoStatus::kTimeout;
  if (errno == EPIPE || errno == ECONNRESET) return IoStatus::kClosed;
  return IoStatus::kError;
}

IoStatus ReceiveSome(Handle handle, uint8_t* bytes, size_t count, size_t& done) {
  done = 0;
  const ssize_t n = recv(handle, bytes, count, 0);
  if (n > 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  // Zero means that the peer ended the stream, provided `count` is not 0.
  if (n == 0) return IoStatus::kClosed;
  if (WouldBlock() || errno == EINTR) return IoStatus::kTimeout;
  if (errno == ECONNRESET) return IoStatus::kClosed;
  return IoStatus::kError;
}

IoStatus SendPieces(Handle handle, std::span<const std::span<const uint8_t>> pieces, size_t& done) {
  done = 0;
  if (pieces.size() > kMaxPieces) return IoStatus::kError;
  iovec vectors[kMaxPieces];
  for (size_t i = 0; i < pieces.size(); ++i) {
    // iovec has no const form; sendmsg only reads through the pointer.
    vectors[i].iov_base = const_cast<uint8_t*>(pieces[i].data());
    vectors[i].iov_len = pieces[i].size();
  }
  msghdr message{};
  message.msg_iov = vectors;
  message.msg_iovlen = pieces.size();
  // May stop inside a piece. With pieces of 8 and 100 bytes, a `done` of 50 means the first went
  // out whole and 42 bytes of the second. sendmsg is used because writev cannot take MSG_NOSIGNAL.
  const ssize_t n = sendmsg(handle, &message, MSG_NOSIGNAL);
  if (n >= 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (WouldBlock() || errno == EINTR) return IoStatus::kTimeout;
  if (errno == EPIPE || errno == ECONNRESET) return IoStatus::kClosed;
  return IoStatus::kError;
}

IoStatus ReceivePieces(Handle handle, std::span<const std::span<uint8_t>> pieces, size_t& done) {
  done = 0;
  if (pieces.size() > kMaxPieces) return IoStatus::kError;
  iovec vectors[kMaxPieces];
  for (size_t i = 0; i < pieces.size(); ++i) {
    vectors[i].iov_base = pieces[i].data();
    vectors[i].iov_len = pieces[i].size();
  }
  // Fills the pieces in order: 30 bytes arriving for pieces of 10 and 90 put 10 in the first and
  // 20 in the second.
  const ssize_t n = readv(handle, vectors, static_cast<int>(pieces.size()));
  if (n > 0) {
    done = static_cast<size_t>(n);
    return IoStatus::kOk;
  }
  if (n == 0) return IoStatus::kClosed;
  if (WouldBlock() || errno == EINTR) return IoStatus::kTimeout;
  if (errno == ECONNRESET) return IoStatus::kClosed;
  return IoStatus::kError;
}

void ShutdownBoth(Handle handle) { shutdown(handle, SHUT_RDWR); }

}  // namespace tvlink::net
