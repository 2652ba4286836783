/*
 * Spaces out key proof checks: a caller takes a slot from Reserve, waits for it, checks, and
 * reports the outcome to Record.
 */
#include "terminal/proof_guard.h"

#include <algorithm>

namespace tvlink {

std::chrono::milliseconds ProofGuard::DelayLocked() const {
  if (wrong_in_a_row_ == 0) return std::chrono::milliseconds(0);
  auto delay = first_;
  // With first_ 500 and longest_ 3000, four wrong proofs in a row double to 4000, which is cut to
  // 3000.
  for (uint32_t i = 1; i < wrong_in_a_row_ && delay < longest_; ++i) delay *= 2;
  return std::min(delay, longest_);
}

Clock::time_point ProofGuard::Reserve() {
  std::lock_guard lock(mutex_);
  const auto slot = std::max(Clock::now(), next_free_);
  next_free_ = slot + DelayLocked();
  return slot;
}

void ProofGuard::Record(bool right) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    if (right) {
      if (wrong_in_a_row_ != 0)
        line = "right key proof after " + std::to_string(wrong_in_a_row_) +
               " wrong ones; no more delay";
      wrong_in_a_row_ = 0;
      next_free_ = Clock::now();
    } else {
      ++wrong_in_a_row_;
      const auto delay = DelayLocked();
      next_free_ = std::max(next_free_, Clock::now() + delay);
      line = "wrong key proof from a host (" + std::to_string(wrong_in_a_row_) +
             " in a row); the next proof is checked in " + std::to_string(delay.count()) + " ms";
    }
  }
  // Called after the lock is released, so a slow log does not hold up Reserve.
  if (log_ && !line.empty()) log_(line);
}

}  // namespace tvlink
