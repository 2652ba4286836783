// Absolute points in time for every blocking wait: a call computes its
// deadline once, so retries and partial reads inside it cannot stretch it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace tvlink {

using Clock = std::chrono::steady_clock;

class Deadline {
 public:
  static Deadline Never() { return Deadline(Clock::time_point::max()); }
  static Deadline In(std::chrono::milliseconds span) { return Deadline(Clock::now() + span); }
  // A caller's time-out in ms; negative waits for ever.
  static Deadline FromTimeout(int32_t timeout_ms) {
    return timeout_ms < 0 ? Never() : In(std::chrono::milliseconds(timeout_ms));
  }

  bool IsNever() const { return at_ == Clock::time_point::max(); }
  bool Passed() const { return !IsNever() && Clock::now() >= at_; }
  // Milliseconds left, rounded up so a wait never wakes just before the
  // deadline; -1 for never; 0 once passed.
  int RemainingMs() const {
    if (IsNever()) return -1;
    const auto left = at_ - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<int64_t>(ms, 1 << 30));
  }
  Clock::time_point At() const { return at_; }
  Deadline Earlier(Deadline other) const { return at_ < other.at_ ? *this : other; }

 private:
  explicit Deadline(Clock::time_point at) : at_(at) {}
  Clock::time_point at_;
};

}  // namespace tvlink
