/*
 * Each transfer tries the socket call first and waits only when it reports kTimeout, which here
 * means that it would have blocked; after the wait it tries again. A deadline that has passed
 * therefore matters only once the socket cannot move data at once. Shutdown may run while another
 * thread is in a transfer: every loop tests the flag it sets, and the waker ends a wait under way.
 */
#include "link/tcp_link.h"

#include <atomic>

namespace tvlink {
namespace {

class TcpLink final : public Link {
 public:
  explicit TcpLink(net::Socket socket) : socket_(std::move(socket)) {}

  // One deadline covers the whole span, so partial progress does not extend it. On failure some
  // bytes may already have gone out, and the caller is not told how many.
  IoStatus Write(std::span<const uint8_t> bytes, Deadline deadline) override {
    size_t sent = 0;
    while (sent < bytes.size()) {
      if (shut_) return IoStatus::kClosed;
      size_t done = 0;
      const IoStatus s =
          net::SendSome(socket_.Get(), bytes.data() + sent, bytes.size() - sent, done);
      if (s == IoStatus::kOk) {
        sent += done;
        continue;
      }
      if (s != IoStatus::kTimeout) return s;
      const IoStatus w = WaitFor(true, deadline);
      if (w != IoStatus::kOk) return w;
    }
    return IoStatus::kOk;
  }

  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    for (;;) {
      if (shut_) return IoStatus::kClosed;
      const IoStatus s = net::ReceiveSome(socket_.Get(), buffer.data(), buffer.size(), got);
      if (s != IoStatus::kTimeout) return s;
      const IoStatus w = WaitFor(false, deadline);
      if (w != IoStatus::kOk) return w;
    }
  }

  IoStatus WritePieces(std::span<const std::span<const uint8_t>> pieces,
                       Deadline deadline) override {
    // The array below holds kMaxPieces spans, so a longer list goes to the base class.
    if (pieces.size() > net::kMaxPieces) return Link::WritePieces(pieces, deadline);
    std::span<const uint8_t> left[net::kMaxPieces];
    size_t count = 0;
    for (const auto& piece : pieces) {
      // Empty pieces are dropped here; if none remain, the call succeeds without touching the
      // socket.
      if (!piece.empty()) left[count++] = piece;
    }
    size_t first = 0;
    while (first < count) {
      if (shut_) return IoStatus::kClosed;
      size_t done = 0;
      const IoStatus s = net::SendPieces(socket_.Get(), {left + first, count - first}, done);
      if (s == IoStatus::kTimeout) {
        const IoStatus w = WaitFor(true, deadline);
        if (w != IoStatus::kOk) return w;
        continue;
      }
      if (s != IoStatus::kOk) return s;
      // Drop what went whole, keep the rest of a piece cut short.
      while (first < count && done >= left[first].size()) done -= left[first++].size();
      // With pieces of 16 and 100 bytes and done = 50, the loop above drops the first and leaves
      // done at 34, so the second keeps its last 66 bytes.
      if (first < count) left[first] = left[first].subspan(done);
    }
    return IoStatus::kOk;
  }

  IoStatus ReadSpill(std::span<uint8_t> first, std::span<uint8_t> spill, size_t& got,
                     Deadline deadline) override {
    const std::span<uint8_t> pieces[] = {first, spill};
    for (;;) {
      if (shut_) return IoStatus::kClosed;
      const IoStatus s = net::ReceivePieces(socket_.Get(), {pieces, spill.empty() ? 1u : 2u}, got);
      if (s != IoStatus::kTimeout) return s;
      const IoStatus w = WaitFor(false, deadline);
      if (w != IoStatus::kOk) return w;
    }
  }

  void Shutdown() override {
    // Set before the wake, so that a woken thread which goes round its loop finds the flag.
    shut_ = true;
    net::ShutdownBoth(socket_.Get());
    waker_.Wake();
  }

  LinkTraits Traits() const override { return {}; }

 private:
  IoStatus WaitFor(bool write, Deadline deadline) {
    return net::WaitForIo(socket_.Get(), write, &waker_, deadline);
  }

  net::Socket socket_;
  net::Waker waker_;
  std::atomic<bool> shut_{false};
};

}  // namespace

std::unique_ptr<Link> MakeTcpLink(net::Socket socket) {
  return std::make_unique<TcpLink>(std::move(socket));
}

IoStatus ConnectTcp(uint32_t address, uint16_t port, Deadline deadline, std::unique_ptr<Link>& out,
                    const net::Waker* waker) {
  net::Socket socket;
  const IoStatus s = net::Connect(address, port, deadline, socket, waker);
  // On failure `out` keeps what it held.
  if (s == IoStatus::kOk) out = MakeTcpLink(std::move(socket));
  return s;
}

}  // namespace tvlink
