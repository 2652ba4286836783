#include "report.h"

#include <ostream>

namespace tolvactl {

std::string JsonText(const nlohmann::ordered_json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Report::Add(const std::string& name, nlohmann::ordered_json value) {
  nlohmann::ordered_json* node = &values_;
  size_t start = 0;
  for (size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
    // Indexing creates a missing level: "link.port" makes the object "link" and then sets "port"
    // in it.
    node = &(*node)[name.substr(start, dot - start)];
  }
  (*node)[name.substr(start)] = value;
  lines_.emplace_back(name, std::move(value));
}

void Report::Print(std::ostream& out, bool json) const {
  if (json) {
    out << JsonText(values_, 2) << '\n';
    return;
  }
  for (const auto& [name, value] : lines_) {
    out << name << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << '\n';
  }
}

}  // namespace tolvactl
