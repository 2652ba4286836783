// A line on standard error that counts the steps of a long job ("users
// 120/500"), redrawn at most ten times a second. It stays off when standard
// error is not a terminal, and clears itself when done.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tolvactl {

class CountProgress {
 public:
  explicit CountProgress(std::string what, size_t total);
  ~CountProgress();
  CountProgress(const CountProgress&) = delete;
  CountProgress& operator=(const CountProgress&) = delete;

  void Step();

 private:
  std::string what_;
  size_t total_, done_ = 0;
  bool active_, drawn_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace tolvactl
