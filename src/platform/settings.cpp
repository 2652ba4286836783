/*
 * Reads the environment on each call and caches nothing; a variable set to empty does not take the
 * fallback.
 */
#include "platform/settings.h"

#include <cstdlib>

namespace tolva::platform {

std::string Setting(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : fallback;
}

bool SettingEnabled(const char* name) {
  // An unset variable reads as empty, hence off; "false" counts as on.
  const std::string value = Setting(name);
  return !value.empty() && value != "0";
}

}  // namespace tolva::platform
