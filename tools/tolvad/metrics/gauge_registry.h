// Gauges that parts of the service set as their state changes (the
// database's connection now; a broker's link later), rendered with the
// metrics: a part sets its gauge and /metrics shows it, with nothing to add
// to the metrics route.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "metrics/prometheus_text.h"

namespace tolvad {

class GaugeRegistry {
 public:
  // The gauge's value under these labels; `help` describes the family.
  // Safe from any thread.
  void Set(const std::string& name, const std::string& help, const Labels& labels, double value);
  // A part whose state is read rather than pushed (a broker's link) sets
  // its gauges in `refresh`, which Refresh runs: the metrics route does,
  // before WriteTo. `refresh` must outlive the registry's use.
  void AddRefresh(std::function<void(GaugeRegistry&)> refresh);
  void Refresh();
  void WriteTo(PrometheusText& out) const;

 private:
  struct Family {
    std::string help;
    std::map<Labels, double> samples;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Family> families_;
  std::vector<std::function<void(GaugeRegistry&)>> refreshes_;
};

}  // namespace tolvad
