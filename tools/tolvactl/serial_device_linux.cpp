#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serial_failure.h"

namespace tolvactl {

std::string SerialDeviceOpenProblem(const std::string& path) {
  // Non-blocking, and never our controlling terminal: only whether it opens.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  switch (errno) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "there is no such device";
    case EACCES:
    case EPERM:
      return "permission denied (members of the device's group, often dialout, may open it)";
    case EBUSY:
      return "the device is in use";
    default:
      return std::strerror(errno);
  }
}

}  // namespace tolvactl
