/*
 * Counts durations into buckets under a mutex and writes them in Prometheus's cumulative form.
 * Observe touches one bucket at most; the adding up is left to WriteTo.
 */
#include "metrics/duration_histogram.h"

#include <algorithm>
#include <cstdio>

namespace tolvad {

// counts_ is sized from bounds_, which is declared first and so already initialised.
DurationHistogram::DurationHistogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(bounds_.size(), 0) {}

void DurationHistogram::Observe(std::chrono::duration<double> duration) {
  const double seconds = duration.count();
  const std::lock_guard lock(mutex_);
  // Needs ascending bounds. With 0.1, 1 and 5, a duration of 1 falls under the bound 1; 7 falls
  // under none and shows only in "+Inf".
  const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), seconds);
  if (at != bounds_.end()) ++counts_[static_cast<size_t>(at - bounds_.begin())];
  ++count_;
  sum_ += seconds;
}

void DurationHistogram::WriteTo(PrometheusText& out, const std::string& name,
                                const std::string& help) const {
  const std::lock_guard lock(mutex_);
  out.Family(name, "histogram", help);
  uint64_t cumulated = 0;
  for (size_t i = 0; i < bounds_.size(); ++i) {
    // Buckets of 2, 3 and 1 are written as 2, 5 and 6.
    cumulated += counts_[i];
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", bounds_[i]);
    out.Sample(name + "_bucket", {{"le", bound}}, static_cast<double>(cumulated));
  }
  out.Sample(name + "_bucket", {{"le", "+Inf"}}, static_cast<double>(count_));
  out.Sample(name + "_sum", {}, sum_);
  out.Sample(name + "_count", {}, static_cast<double>(count_));
}

}  // namespace tolvad
