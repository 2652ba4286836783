// A bar on standard error while blocks arrive, fed by the transport's trace
// hook. During a log read it shows records done of the count the terminal
// announced (TolvaGetLogAnnouncement), the share, the rate and the time
// left; otherwise the block bytes received so far and how fast they come. It
// stays off when standard error is not a terminal. The hook runs on the
// thread doing the I/O, which here is ours.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tolvactl {

class Progress {
 public:
  // Bytes only: for transfers that announce no records.
  Progress();
  // For a log read on `machine`: records of the announced count.
  explicit Progress(int32_t log_machine);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  static void OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes);
  void Draw();
  std::string RecordsLine(double seconds) const;
  std::string BytesLine(double seconds) const;

  bool active_ = false;
  bool drawn_ = false;
  bool escapes_ = true;    // the console erases a line on ESC [ K
  bool log_read_ = false;  // else bytes only
  int32_t log_machine_ = 0;
  uint32_t records_ = 0, record_size_ = 0;  // announced, once known
  uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace tolvactl
