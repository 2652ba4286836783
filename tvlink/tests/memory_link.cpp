/*
 * Joins two in-memory links through a pair of shared byte queues, each guarded by its own mutex
 * and condition variable. A write appends to the queue the other end reads from and wakes its
 * reader; a read blocks until that queue has bytes or is closed. Shutting down one end closes both
 * queues, so later writes fail at either end.
 */
#include "memory_link.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace tvlink {
namespace {

// One direction of the pair.
struct Pipe {
  std::mutex mutex;
  std::condition_variable readable;
  std::deque<uint8_t> bytes;
  bool closed = false;
};

class MemoryLink final : public Link {
 public:
  MemoryLink(std::shared_ptr<Pipe> in, std::shared_ptr<Pipe> out, LinkTraits traits)
      : in_(std::move(in)), out_(std::move(out)), traits_(traits) {}
  ~MemoryLink() override { Shutdown(); }

  // The deadline goes unused because the queue has no size limit, so a write has no room to wait
  // for.
  IoStatus Write(std::span<const uint8_t> bytes, Deadline) override {
    std::lock_guard lock(out_->mutex);
    if (shut_ || out_->closed) return IoStatus::kClosed;
    out_->bytes.insert(out_->bytes.end(), bytes.begin(), bytes.end());
    out_->readable.notify_all();
    return IoStatus::kOk;
  }

  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    std::unique_lock lock(in_->mutex);
    auto ready = [&] { return !in_->bytes.empty() || in_->closed; };
    if (shut_) return IoStatus::kClosed;
    if (deadline.IsNever()) {
      in_->readable.wait(lock, ready);
    } else if (!in_->readable.wait_until(lock, deadline.At(), ready)) {
      return IoStatus::kTimeout;
    }
    // Queued bytes win over closure, so the peer drains them before it gets kClosed. This end's
    // own Shutdown cuts reading off at once.
    if (shut_ || in_->bytes.empty()) return IoStatus::kClosed;
    got = std::min(buffer.size(), in_->bytes.size());
    std::copy_n(in_->bytes.begin(), got, buffer.begin());
    in_->bytes.erase(in_->bytes.begin(), in_->bytes.begin() + static_cast<ptrdiff_t>(got));
    return IoStatus::kOk;
  }

  void Shutdown() override {
    // Set before the pipes close, so a reader woken by the close already sees it.
    shut_ = true;
    for (auto* pipe : {in_.get(), out_.get()}) {
      std::lock_guard lock(pipe->mutex);
      pipe->closed = true;
      pipe->readable.notify_all();
    }
  }

  LinkTraits Traits() const override { return traits_; }

 private:
  std::shared_ptr<Pipe> in_;
  std::shared_ptr<Pipe> out_;
  LinkTraits traits_;
  std::atomic<bool> shut_{false};
};

}  // namespace

std::pair<std::unique_ptr<Link>, std::unique_ptr<Link>> MakeMemoryPair(MemoryPairOptions options) {
  auto a_to_b = std::make_shared<Pipe>();
  auto b_to_a = std::make_shared<Pipe>();
  return {std::make_unique<MemoryLink>(b_to_a, a_to_b, options.traits),
          std::make_unique<MemoryLink>(a_to_b, b_to_a, options.traits)};
}

}  // namespace tvlink
