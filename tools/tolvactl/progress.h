// A bar on standard error while blocks arrive, fed by the machine's link
// hook (TolvaSetLinkHook). During a log read it shows records done of the count the terminal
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
  enum class Shown {
    kBytes,    // for transfers that announce no records
    kRecords,  // for a log read: records of the announced count
  };
  // For the blocks `machine` receives.
  Progress(int32_t machine, Shown shown);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  static void OnLinkEvent(intptr_t context, int32_t machine, int32_t event, uint32_t bytes);
  void Draw();
  std::string RecordsLine(double seconds) const;
  std::string BytesLine(double seconds) const;

  bool active_ = false;
  bool drawn_ = false;
  bool escapes_ = true;    // the console erases a line on ESC [ K
  bool log_read_ = false;  // else bytes only
  int32_t machine_ = 0;
  uint32_t records_ = 0, record_size_ = 0;  // announced, once known
  uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace tolvactl
