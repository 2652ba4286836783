// What a command prints: named values, shown as "name: value" lines or as
// one JSON object with --json.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace tolvactl {

// The JSON text of `value` (indented by `indent`, or on one line with -1).
// Bytes that are not UTF-8 (a word from the command line, a terminal's
// text) come out as U+FFFD instead of stopping the output.
std::string JsonText(const nlohmann::ordered_json& value, int indent = -1);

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
