/*
 * Runs a serial descriptor as a Link. Read and Write try the system call first and wait only when
 * it cannot proceed, then try again. Shutdown ends both through a flag, tested before each
 * attempt, and a waker that interrupts the wait.
 */
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "link/fd_link.h"
#include "link/net.h"

namespace tvlink {
namespace {

class FdLink final : public Link {
 public:
  FdLink(int fd, LinkTraits traits) : fd_(fd), traits_(traits) {}
  ~FdLink() override { ::close(fd_); }

  IoStatus Write(std::span<const uint8_t> bytes, Deadline deadline) override {
    size_t sent = 0;
    while (sent < bytes.size()) {
      if (shut_) return IoStatus::kClosed;
      const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      // EAGAIN, EINTR and a zero count fall through to the wait, after which the loop carries on
      // from `sent`.
      if (n < 0 && errno != EAGAIN && errno != EINTR) return IoStatus::kError;
      const IoStatus w = WaitFor(true, deadline);
      if (w != IoStatus::kOk) return w;
    }
    return IoStatus::kOk;
  }

  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    for (;;) {
      if (shut_) return IoStatus::kClosed;
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n > 0) {
        got = static_cast<size_t>(n);
        return IoStatus::kOk;
      }
      // An empty buffer would also give 0 here, so callers must pass room for at least one byte.
      if (n == 0) return IoStatus::kClosed;
      if (errno == EIO) return IoStatus::kClosed;  // the other side of a pty went away
      if (errno != EAGAIN && errno != EINTR) return IoStatus::kError;
      const IoStatus w = WaitFor(false, deadline);
      if (w != IoStatus::kOk) return w;
    }
  }

  void Shutdown() override {
    // The flag is set before the wake, so a thread that comes back to the loop finds it set.
    shut_ = true;
    waker_.Wake();
  }

  LinkTraits Traits() const override { return traits_; }

 private:
  IoStatus WaitFor(bool write, Deadline deadline) {
    return net::WaitForIo(fd_, write, &waker_, deadline);
  }

  int fd_;
  LinkTraits traits_;
  net::Waker waker_;
  std::atomic<bool> shut_{false};
};

}  // namespace

std::unique_ptr<Link> MakeFdLink(int fd, LinkTraits traits) {
  return std::make_unique<FdLink>(fd, traits);
}

}  // namespace tvlink
