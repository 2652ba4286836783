// What a command prints: named values, shown as "name: value" lines or as
// one JSON object with --json.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace tolvactl {

class Report {
 public:
  // Dotted names ("link.port") nest in JSON and print as written.
  void Add(const std::string& name, nlohmann::ordered_json value);
  void Print(std::ostream& out, bool json) const;

 private:
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
  std::vector<std::pair<std::string, nlohmann::ordered_json>> lines_;
};

}  // namespace tolvactl
