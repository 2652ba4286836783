/*
 * Checks and resolves the host part of an address. HostProblem only inspects the text, so a
 * mistyped host can be reported without a lookup; ResolveIpv4 returns a dotted address unchanged
 * and asks the system's resolver for anything else. Both rest on IsIpv4.
 */
#include "host_address.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cctype>

#include "failure.h"

namespace tolvactl {
namespace {

// Letters, digits and hyphens, 1..63 of them, not starting or ending with a
// hyphen; dots between the labels, 253 characters at most.
bool IsHostName(const std::string& text) {
  if (text.empty() || text.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    // Without a further dot, find gives npos; the minimum turns that into the end of the text, so
    // the last label is checked like the others.
    const size_t dot = std::min(text.find('.', start), text.size());
    const std::string label = text.substr(start, dot - start);
    const bool fits = !label.empty() && label.size() <= 63 && label.front() != '-' &&
                      label.back() != '-' &&
                      std::all_of(label.begin(), label.end(),
                                  [](unsigned char c) { return std::isalnum(c) != 0 || c == '-'; });
    if (!fits) return false;
    if (dot == text.size()) return true;
    start = dot + 1;
  }
}

#ifdef _WIN32
// Winsock counts its users: this one ends with the process.
void StartWinsock() {
  // A static local is initialised once, even when several threads arrive together, so Winsock is
  // started a single time.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
std::string ResolverWords(int code) { return "resolver error " + std::to_string(code); }
#else
void StartWinsock() {}
std::string ResolverWords(int code) { return gai_strerror(code); }
#endif

}  // namespace

bool IsIpv4(const std::string& text) {
  int groups = 0;
  size_t at = 0;
  while (groups < 4) {
    size_t digits = 0;
    int value = 0;
    // Reading stops after a fourth digit, which is enough to refuse the group and keeps `value` at
    // 9999 or less.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + (text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++groups;
    // A dot is required between groups only: "1.2.3" fails here, while "1.2.3.4." passes here and
    // fails the final length test.
    if (groups < 4 && (at >= text.size() || text[at++] != '.')) return false;
  }
  return at == text.size();
}

std::string HostProblem(const std::string& host) {
  if (IsIpv4(host)) return {};
  // "192.168.1" would pass as a host name, so digits and dots alone are refused first. An empty
  // host counts as numeric too, because all_of is true for no characters.
  const bool looks_numeric = std::all_of(
      host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) != 0 || c == '.'; });
  if (looks_numeric || !IsHostName(host)) {
    return "'" + host + "' is not an IPv4 address such as 192.168.1.201, nor a host name";
  }
  return {};
}

std::string ResolveIpv4(const std::string& host) {
  if (IsIpv4(host)) return host;
  StartWinsock();
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found); code != 0) {
    throw Failure("the host name '" + host + "' does not resolve to an IPv4 address (" +
                  ResolverWords(code) + ")");
  }
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
  // The list belongs to the resolver; the address has already been copied into `text`.
  freeaddrinfo(found);
  return text;
}

}  // namespace tolvactl
