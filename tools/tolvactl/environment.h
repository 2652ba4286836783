// An environment variable's text, empty when it is not set.
#pragma once

#include <string>

namespace tolvactl {

std::string Environment(const char* name);

}  // namespace tolvactl
