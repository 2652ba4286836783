// A plain loopback socket moving a block of bytes: what a read from the
// simulator is held against in the benchmarks.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace tolva_bench {

// The same bytes with nothing but a socket: a one-byte request, then the
// bytes written whole and read whole.
class RawSocketPeer {
 public:
  explicit RawSocketPeer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    server_ = std::thread([this] {
      const int s = accept(listener_, nullptr, nullptr);
      char request;
      while (read(s, &request, 1) == 1) {
        for (size_t sent = 0; sent < bytes_.size();) {
          const ssize_t n = write(s, bytes_.data() + sent, bytes_.size() - sent);
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      }
      close(s);
    });
    connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int on = 1;
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~RawSocketPeer() {
    shutdown(client_, SHUT_RDWR);
    close(client_);
    server_.join();
    close(listener_);
  }
  size_t Size() const { return bytes_.size(); }

  bool Transfer(std::vector<uint8_t>& into) {
    if (write(client_, "x", 1) != 1) return false;
    for (size_t got = 0; got < into.size();) {
      const ssize_t n = read(client_, into.data() + got, into.size() - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  int listener_ = socket(AF_INET, SOCK_STREAM, 0);
  int client_ = socket(AF_INET, SOCK_STREAM, 0);
  std::thread server_;
};

}  // namespace tolva_bench
