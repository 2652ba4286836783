#include "credential_text.h"

#include <nlohmann/json.hpp>

#include "credential_slots.h"
#include "failure.h"
#include "whole_number.h"

namespace tolvactl {
namespace {

// Each field enroll get prints and where it goes; numbers with their range.
struct Field {
  const char* name;
  std::optional<int64_t> CredentialText::*number;
  std::optional<std::string> CredentialText::*text;
  int64_t low, high;
};

constexpr Field kFields[] = {
    {"enroll_number", &CredentialText::enroll_number, nullptr, kEnrollNumberRange.low,
     kEnrollNumberRange.high},
    {"backup_number", &CredentialText::backup_number, nullptr, 0, 37},
    {"privilege", &CredentialText::privilege, nullptr, kPrivilegeRange.low, kPrivilegeRange.high},
    {"value", &CredentialText::value, nullptr, kSlotValueRange.low, kSlotValueRange.high},
    {"bytes", &CredentialText::bytes, nullptr, 0, 1 << 20},
    {"data", nullptr, &CredentialText::data, 0, 0},
    {"file", nullptr, &CredentialText::file, 0, 0},
};

void Take(CredentialText& read, const std::string& where, const std::string& name,
          const std::string& value) {
  for (const Field& field : kFields) {
    if (name != field.name) continue;
    if (field.number != nullptr) {
      read.*field.number = WholeNumberOf(where + name, value, field.low, field.high);
    } else {
      read.*field.text = value;
    }
    return;
  }
  throw UsageError(where + "'" + name + "' is no field enroll get prints");
}

CredentialText FromJson(const std::string& text, const std::string& source) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    throw UsageError(source + " is not JSON as enroll get --json prints it");
  }
  if (!document.is_object()) throw UsageError(source + " holds no object");
  CredentialText read;
  for (const auto& [name, value] : document.items()) {
    Take(read, source + ": ", name, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return read;
}

}  // namespace

CredentialText ParseCredentialText(const std::string& text, const std::string& source) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) throw UsageError(source + " is empty: nothing to write");
  if (text[first] == '{') return FromJson(text, source);
  CredentialText read;
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = source + " line " + std::to_string(number) + ": ";
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) throw UsageError(where + "no 'name: value'");
    Take(read, where, line.substr(0, colon), line.substr(colon + 2));
  }
  return read;
}

}  // namespace tolvactl
