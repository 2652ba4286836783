// A file of our own in the temporary folder, made so that no other user
// can have put one in its place (mkstemp; GetTempFileName in the user's
// own folder on Windows).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvactl {

// Creates a new file whose name starts with prefix, holding contents; its
// path, or none when it could not be made or written (then nothing is left).
std::optional<std::string> WriteTemporaryFile(const std::string& prefix, std::string_view contents);

}  // namespace tolvactl
