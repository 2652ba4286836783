// What `enroll get` prints, read back for `enroll set --from`: the lines
// "name: value" of the plain output or the object of --json, so that a
// credential goes through a pipe from one user or terminal to another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvactl {

struct CredentialText {
  std::optional<int64_t> enroll_number, backup_number, privilege, value, bytes;
  std::optional<std::string> data;  // base64, as `enroll get` prints it
  std::optional<std::string> file;  // where `enroll get --file` wrote the bytes
};

// Parses `text` (from `source`, named in the words of a UsageError: a line
// that is no "name: value", a field enroll get does not print, a number out
// of its range).
CredentialText ParseCredentialText(const std::string& text, const std::string& source);

}  // namespace tolvactl
