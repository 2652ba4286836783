#include <stdlib.h>
#include <unistd.h>

#include "temp_file.h"

namespace tolvactl {

std::optional<std::string> WriteTemporaryFile(const std::string& prefix,
                                              std::string_view contents) {
  const char* folder = getenv("TMPDIR");
  std::string name =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + prefix + "XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return std::nullopt;
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = close(fd) == 0;
  if (done != contents.size() || !closed) {
    unlink(name.c_str());
    return std::nullopt;
  }
  return name;
}

}  // namespace tolvactl
