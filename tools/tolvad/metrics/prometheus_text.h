// Prometheus' text exposition format, written family by family: each
// family's HELP and TYPE lines once, then its samples with their labels
// escaped as the format wants.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tolvad {

using Labels = std::vector<std::pair<std::string, std::string>>;

class PrometheusText {
 public:
  // Starts a family; type is "gauge", "counter" or "histogram".
  void Family(const std::string& name, const std::string& type, const std::string& help);
  void Sample(const std::string& name, const Labels& labels, double value);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tolvad
