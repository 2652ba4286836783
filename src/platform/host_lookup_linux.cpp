#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/host_lookup.h"

namespace tolva::platform {

// getaddrinfo rather than gethostbyname: it keeps no shared result area, so
// lookups on several host threads at once are safe.
std::optional<uint32_t> LookupIpv4(const char* name) {
  addrinfo wanted{};
  wanted.ai_family = AF_INET;
  wanted.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &wanted, &found) != 0 || found == nullptr) return std::nullopt;
  std::optional<uint32_t> address;
  if (found->ai_family == AF_INET && found->ai_addr != nullptr) {
    address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  }
  freeaddrinfo(found);
  return address;
}

}  // namespace tolva::platform
