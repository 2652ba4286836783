#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <tvlink/address_policy.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "src/event_channel.h"

namespace tolvasim {

EventChannel::EventChannel(const PushOptions& options) {
  if (options.channel == PushOptions::Channel::kUdp) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(options.port);
    if (inet_pton(AF_INET, options.address.c_str(), &to.sin_addr) != 1) {
      throw std::runtime_error("--push-udp wants an IPv4 address, got '" + options.address + "'");
    }
    // The links' allow-list holds for the datagrams too.
    if (!tvlink::net::AddressAllowed(ntohl(to.sin_addr.s_addr))) {
      throw std::runtime_error("--push-udp: " + options.address +
                               " is outside TVLINK_ALLOWED_NETWORKS");
    }
    // Not connected: a host not listening yet must not turn later sends
    // into errors.
    handle_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle_ < 0) throw std::runtime_error("cannot make the event socket");
    static_assert(sizeof to <= sizeof udp_to_);
    std::memcpy(udp_to_, &to, sizeof to);
    return;
  }
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  char name[128];
  if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot make the event pseudo-terminal");
  }
  handle_ = fd;
  pty_path_ = name;
  if (!options.pty_link.empty()) {
    std::error_code error;
    std::filesystem::remove(options.pty_link, error);
    std::filesystem::create_symlink(pty_path_, options.pty_link, error);
    if (error) {
      close(fd);
      throw std::runtime_error("cannot link " + options.pty_link + ": " + error.message());
    }
    pty_link_ = options.pty_link;
  }
}

EventChannel::~EventChannel() {
  close(static_cast<int>(handle_));
  if (!pty_link_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(pty_link_, ignored);
  }
}

// A new line is cooked (canonical, echoing) until its reader sets it raw.
bool EventChannel::Listened() const {
  if (pty_path_.empty()) return true;
  termios line{};
  return tcgetattr(static_cast<int>(handle_), &line) == 0 && (line.c_lflag & ICANON) == 0;
}

bool EventChannel::SendDatagram(const std::vector<uint8_t>& frame) {
  return sendto(static_cast<int>(handle_), frame.data(), frame.size(), 0,
                reinterpret_cast<const sockaddr*>(udp_to_),
                sizeof(sockaddr_in)) == static_cast<ssize_t>(frame.size());
}

size_t EventChannel::WriteSome(const uint8_t* bytes, size_t size) {
  const ssize_t n = write(static_cast<int>(handle_), bytes, size);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void EventChannel::WaitForRoom(int milliseconds) {
  pollfd room{static_cast<int>(handle_), POLLOUT, 0};
  poll(&room, 1, milliseconds);
}

}  // namespace tolvasim
