// The terminal's brake on key guessing. A host that does not know the key
// learns from each open whether one guessed key was right; after a wrong
// proof the next proof, from any host of the listener, is checked only after
// a delay that doubles with every wrong proof in a row, up to a longest one.
// Checks are spaced out even when many hosts try at once: each one takes
// the next free slot.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "link/deadline.h"

namespace tvlink {

class ProofGuard {
 public:
  using Log = std::function<void(const std::string&)>;

  ProofGuard(std::chrono::milliseconds first, std::chrono::milliseconds longest, Log log)
      : first_(first), longest_(longest), log_(std::move(log)) {}

  // When this proof may be checked.
  Clock::time_point Reserve();
  // The outcome of a check made at its slot.
  void Record(bool right);

 private:
  std::chrono::milliseconds DelayLocked() const;

  std::mutex mutex_;
  std::chrono::milliseconds first_;
  std::chrono::milliseconds longest_;
  Log log_;
  uint32_t wrong_in_a_row_ = 0;
  Clock::time_point next_free_{};
};

}  // namespace tvlink
