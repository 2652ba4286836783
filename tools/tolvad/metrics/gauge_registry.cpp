#include "metrics/gauge_registry.h"

namespace tolvad {

void GaugeRegistry::Set(const std::string& name, const std::string& help, const Labels& labels,
                        double value) {
  const std::lock_guard lock(mutex_);
  Family& family = families_[name];
  family.help = help;
  family.samples[labels] = value;
}

void GaugeRegistry::WriteTo(PrometheusText& out) const {
  const std::lock_guard lock(mutex_);
  for (const auto& [name, family] : families_) {
    out.Family(name, "gauge", family.help);
    for (const auto& [labels, value] : family.samples) out.Sample(name, labels, value);
  }
}

}  // namespace tolvad
