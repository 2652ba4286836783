#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "link/fd_link.h"
#include "link/serial_link.h"

namespace tvlink {
namespace {

speed_t Speed(uint32_t baud) {
  switch (baud) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      return B115200;
  }
}

}  // namespace

const char* const kDefaultSerialPattern = "/dev/ttyS{n-1}";

std::unique_ptr<Link> OpenSerialDevice(const std::string& path, uint32_t baud) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return nullptr;
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB);
  // With O_NONBLOCK, VMIN 1 makes an empty read fail with EAGAIN; VMIN 0
  // would return 0, which reads as the end of the line.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, Speed(baud));
  cfsetospeed(&tio, Speed(baud));
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    return nullptr;
  }
  // Input only: output still queued may be the last acknowledgement of the
  // host that had the line before.
  tcflush(fd, TCIFLUSH);
  return MakeFdLink(fd, SerialTraits());
}

}  // namespace tvlink
