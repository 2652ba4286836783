// A histogram of durations in seconds, as Prometheus takes one: counts of
// observations at most each bound, their sum and their number.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "metrics/prometheus_text.h"

namespace tolvad {

class DurationHistogram {
 public:
  explicit DurationHistogram(std::vector<double> bounds);
  void Observe(std::chrono::duration<double> duration);
  void WriteTo(PrometheusText& out, const std::string& name, const std::string& help) const;

 private:
  const std::vector<double> bounds_;
  mutable std::mutex mutex_;
  std::vector<uint64_t> counts_;  // by bound, not cumulated
  uint64_t count_ = 0;
  double sum_ = 0;
};

}  // namespace tolvad
