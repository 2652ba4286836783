#include <windows.h>

#include <filesystem>
#include <fstream>

#include "temp_file.h"

namespace tolvactl {

std::optional<std::string> WriteTemporaryFile(const std::string& prefix,
                                              std::string_view contents) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  // GetTempFileName creates the file, with a name no other file has.
  const std::wstring wide_prefix(prefix.begin(), prefix.end());
  wchar_t name[MAX_PATH + 1];
  if (GetTempFileNameW(folder, wide_prefix.c_str(), 0, name) == 0) return std::nullopt;
  const std::filesystem::path path(name);
  bool written = false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    written = static_cast<bool>(out.flush());
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }
  return path.string();
}

}  // namespace tolvactl
