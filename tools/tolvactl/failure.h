// How a command ends when it cannot do its job: a message for the user and,
// where the library reported one, its last-error code. A UsageError is the
// user's to mend (exit status 2): a flag, a target or a name that is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tolvactl {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& what, std::optional<int32_t> last_error = std::nullopt)
      : std::runtime_error(what), last_error_(last_error) {}
  std::optional<int32_t> last_error() const { return last_error_; }

 private:
  std::optional<int32_t> last_error_;
};

class UsageError : public Failure {
 public:
  explicit UsageError(const std::string& what) : Failure(what) {}
};

}  // namespace tolvactl
