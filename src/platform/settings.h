// Settings are environment variables read when they are needed; the library
// keeps no configuration files and no registry values. docs/settings.md lists
// every one.
#pragma once

#include <string>

namespace tolva::platform {

// The setting's value, or fallback when it is not set.
std::string Setting(const char* name, const std::string& fallback = {});

// True when the setting is set to something other than "" or "0".
bool SettingEnabled(const char* name);

}  // namespace tolva::platform
