#include <tvlink/address_policy.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "src/event_channel.h"

namespace tolvasim {

EventChannel::EventChannel(const PushOptions& options) {
  if (options.channel != PushOptions::Channel::kUdp) {
    throw std::runtime_error(
        "--push-pty: Windows has no pseudo-terminals; push events over UDP (--push-udp)");
  }
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("no sockets (WSAStartup)");
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(options.port);
  if (inet_pton(AF_INET, options.address.c_str(), &to.sin_addr) != 1) {
    WSACleanup();
    throw std::runtime_error("--push-udp wants an IPv4 address, got '" + options.address + "'");
  }
  // The links' allow-list holds for the datagrams too.
  if (!tvlink::net::AddressAllowed(ntohl(to.sin_addr.s_addr))) {
    WSACleanup();
    throw std::runtime_error("--push-udp: " + options.address +
                             " is outside TVLINK_ALLOWED_NETWORKS");
  }
  const SOCKET socket_handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (socket_handle == INVALID_SOCKET) {
    WSACleanup();
    throw std::runtime_error("cannot make the event socket");
  }
  handle_ = static_cast<intptr_t>(socket_handle);
  static_assert(sizeof to <= sizeof udp_to_);
  std::memcpy(udp_to_, &to, sizeof to);
}

EventChannel::~EventChannel() {
  closesocket(static_cast<SOCKET>(handle_));
  WSACleanup();
}

bool EventChannel::Listened() const { return true; }

bool EventChannel::SendDatagram(const std::vector<uint8_t>& frame) {
  return sendto(static_cast<SOCKET>(handle_), reinterpret_cast<const char*>(frame.data()),
                static_cast<int>(frame.size()), 0, reinterpret_cast<const sockaddr*>(udp_to_),
                sizeof(sockaddr_in)) == static_cast<int>(frame.size());
}

// Only UDP is made on Windows: nothing is written to a line.
size_t EventChannel::WriteSome(const uint8_t*, size_t) { return 0; }

void EventChannel::WaitForRoom(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tolvasim
