#include "environment.h"

#include <cstdlib>

namespace tolvactl {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace tolvactl
