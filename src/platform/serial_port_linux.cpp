#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/serial_port.h"
#include "platform/settings.h"

namespace tolva::platform {
namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// termios knows only its fixed rates; another rate is refused, as a port
// that cannot run it would refuse it.
bool Speed(uint32_t baud, speed_t& speed) {
  static constexpr struct {
    uint32_t baud;
    speed_t speed;
  } kRates[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& rate : kRates) {
    if (rate.baud == baud) {
      speed = rate.speed;
      return true;
    }
  }
  return false;
}

void ModemLine(int fd, unsigned long request, int line) {
  // Pseudo-terminals have no modem lines; they refuse, and that is fine.
  (void)ioctl(fd, request, &line);
}

}  // namespace

std::string SerialDevicePath(int32_t number) {
  std::string path = Setting("TOLVA_SERIAL_PATTERN", "/dev/ttyS{n-1}");
  ReplaceAll(path, "{n-1}", std::to_string(static_cast<int64_t>(number) - 1));
  ReplaceAll(path, "{n}", std::to_string(number));
  return path;
}

std::unique_ptr<SerialPort> SerialPort::Open(int32_t number) {
  const std::string path = SerialDevicePath(number);
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {  // a plain file or a folder is no serial port
    close(fd);
    return nullptr;
  }
  (void)ioctl(fd, TIOCEXCL);  // no second opener, as on Windows
  tcflush(fd, TCIOFLUSH);
  ModemLine(fd, TIOCMBIS, TIOCM_RTS);
  ModemLine(fd, TIOCMBIC, TIOCM_DTR);
  return std::unique_ptr<SerialPort>(new SerialPort(fd));
}

SerialPort::~SerialPort() {
  ModemLine(Fd(handle_), TIOCMBIC, TIOCM_RTS);
  close(Fd(handle_));
}

bool SerialPort::Configure(uint32_t baud) {
  speed_t speed{};
  termios line{};
  if (!Speed(baud, speed) || tcgetattr(Fd(handle_), &line) != 0) return false;
  cfmakeraw(&line);  // binary, 8 bits, no parity, no character handling
  line.c_cflag |= CLOCAL | CREAD;
  line.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
  line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  cfsetispeed(&line, speed);
  cfsetospeed(&line, speed);
  return tcsetattr(Fd(handle_), TCSANOW, &line) == 0;
}

int64_t SerialPort::Read(std::span<uint8_t> buffer) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(10 + 2 * static_cast<int64_t>(buffer.size()));
  size_t got = 0;
  while (got < buffer.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd wanted{Fd(handle_), POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) break;
    const ssize_t n = read(Fd(handle_), buffer.data() + got, buffer.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      continue;
    } else {
      // The other end is gone (EIO on a pseudo-terminal) or the device failed.
      return got > 0 ? static_cast<int64_t>(got) : -1;
    }
  }
  return static_cast<int64_t>(got);
}

}  // namespace tolva::platform
