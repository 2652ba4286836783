/*
 * Keeps the latest value for each gauge name and label set, and writes them out grouped by name.
 * Refresh goes before WriteTo, which renders only what has been set.
 */
#include "metrics/gauge_registry.h"

namespace tolvad {

void GaugeRegistry::Set(const std::string& name, const std::string& help, const Labels& labels,
                        double value) {
  const std::lock_guard lock(mutex_);
  Family& family = families_[name];
  family.help = help;
  family.samples[labels] = value;
}

void GaugeRegistry::AddRefresh(std::function<void(GaugeRegistry&)> refresh) {
  const std::lock_guard lock(mutex_);
  refreshes_.push_back(std::move(refresh));
}

void GaugeRegistry::Refresh() {
  // The callbacks are copied and run without the lock, because they call Set, which takes the same
  // non-recursive mutex and would deadlock.
  std::vector<std::function<void(GaugeRegistry&)>> refreshes;
  {
    const std::lock_guard lock(mutex_);
    refreshes = refreshes_;
  }
  for (const auto& refresh : refreshes) refresh(*this);
}

void GaugeRegistry::WriteTo(PrometheusText& out) const {
  const std::lock_guard lock(mutex_);
  for (const auto& [name, family] : families_) {
    out.Family(name, "gauge", family.help);
    for (const auto& [labels, value] : family.samples) out.Sample(name, labels, value);
  }
}

}  // namespace tolvad
