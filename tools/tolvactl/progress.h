// A bar on standard error while blocks arrive, fed by the transport's trace
// hook: the block bytes received so far and how fast they come. It stays
// off when standard error is not a terminal. The hook runs on the thread
// doing the I/O, which here is ours.
#pragma once

#include <chrono>
#include <cstdint>

namespace tolvactl {

class Progress {
 public:
  Progress();
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  static void OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes);
  void Draw();

  bool active_ = false;
  bool drawn_ = false;
  bool escapes_ = true;  // the console erases a line on ESC [ K
  uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace tolvactl
