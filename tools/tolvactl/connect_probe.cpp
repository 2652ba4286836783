#include "connect_probe.h"

#include <chrono>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <tolva.h>

namespace tolvactl {
namespace {

// kUnknown is the starting value in both versions of Connect, so a step that fails unexpectedly
// ends in the general message and not in a wrong diagnosis.
enum class Probe { kAnswers, kRefused, kSilent, kUnreachable, kUnknown };

// The longest wait for an answer, in milliseconds, so a silent address delays the message by about
// two seconds.
constexpr int kProbeMs = 2000;

#ifdef _WIN32
// Winsock counts its startups, so the pair of WSAStartup and WSACleanup here leaves other users of
// it in the process undisturbed.
Probe Connect(const sockaddr_in& address) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Probe::kUnknown;
  Probe result = Probe::kUnknown;
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s != INVALID_SOCKET) {
    // A blocking connect would wait for the system's own timeout; non-blocking, it returns at once
    // and WSAPoll sets the limit.
    u_long nonblocking = 1;
    ioctlsocket(s, FIONBIO, &nonblocking);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      result = Probe::kAnswers;
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
      WSAPOLLFD poll{s, POLLOUT, 0};
      const int ready = WSAPoll(&poll, 1, kProbeMs);
      // Being ready does not yet mean connected: SO_ERROR holds the outcome of the attempt, and 0
      // there means it succeeded.
      int error = 0;
      int length = sizeof error;
      if (ready == 0) {
        result = Probe::kSilent;
      } else if (ready > 0 && getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                                         &length) == 0) {
        result = error == 0                                            ? Probe::kAnswers
                 : error == WSAECONNREFUSED                            ? Probe::kRefused
                 : error == WSAEHOSTUNREACH || error == WSAENETUNREACH ? Probe::kUnreachable
                                                                       : Probe::kUnknown;
      }
    }
    closesocket(s);
  }
  WSACleanup();
  return result;
}
#else
// Gathers the failure in error, whether connect reports it at once or SO_ERROR does after the
// wait, so the codes are mapped in one place at the end.
Probe Connect(const sockaddr_in& address) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return Probe::kUnknown;
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  Probe result = Probe::kUnknown;
  int error = 0;
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    result = Probe::kAnswers;
  } else if (errno == EINPROGRESS) {
    pollfd poll_fd{s, POLLOUT, 0};
    const int ready = poll(&poll_fd, 1, kProbeMs);
    socklen_t length = sizeof error;
    if (ready == 0) {
      result = Probe::kSilent;
    } else if (ready > 0 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0) {
      result = error == 0 ? Probe::kAnswers : Probe::kUnknown;
    }
  } else {
    // Saved right away, because later calls may overwrite errno.
    error = errno;
  }
  // Overrides only the unknown result: error is still 0 when the address answered or stayed
  // silent.
  if (error == ECONNREFUSED) result = Probe::kRefused;
  if (error == EHOSTUNREACH || error == ENETUNREACH) result = Probe::kUnreachable;
  close(s);
  return result;
}
#endif

// What a port that takes connections did with the link, as the connect saw it.
std::string LinkWords(LinkStage stage) {
  switch (stage) {
    case LinkStage::kRefused:
      return "refused the link: a wrong key (--key, TOLVA_KEY or the file's key), or a protocol "
             "version it does not speak";
    case LinkStage::kAnswered:
      return "the key exchange did not finish: a wrong key, or a terminal that does not prove "
             "the key it should know";
    case LinkStage::kNoAnswer:
      return "sent no answer to the link's opening within the open time-out "
             "(TVLINK_OPEN_TIMEOUT_MS): a handshake that timed out, or no terminal on that port";
    case LinkStage::kKeyless:
      return KeylessWords();
    case LinkStage::kUp:
      return "the link failed after it was made";
    case LinkStage::kUnwatched:
      break;
  }
  return "refused the link: a wrong key (--key, TOLVA_KEY or the file's key), a link handshake "
         "that timed out, or no terminal on that port";
}

}  // namespace

std::string TcpFailureWords(const std::string& host, uint16_t port, LinkStage stage) {
  const std::string where = host + ":" + std::to_string(port);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    return "could not open a TCP link to " + where + ": not an IPv4 address";
  }
  // The transport refused it before connecting; so does the probe.
  if (int32_t verdict = TOLVA_ADDRESS_ALLOWED;
      TolvaCheckAddress(host.c_str(), &verdict) == 1 && verdict != TOLVA_ADDRESS_ALLOWED) {
    return "could not open a TCP link to " + where +
           ": the address is outside TVLINK_ALLOWED_NETWORKS";
  }
  switch (Connect(address)) {
    case Probe::kRefused:
      return "could not open a TCP link to " + where +
             ": the connection was refused (nothing listens on that port; is it the terminal's?)";
    case Probe::kSilent:
      return "could not open a TCP link to " + where +
             ": no answer (the terminal is off, unreachable or behind a filter)";
    case Probe::kUnreachable:
      return "could not open a TCP link to " + where + ": no route to that address";
    case Probe::kAnswers:
      return "the terminal at " + where + " took the connection but " + LinkWords(stage);
    case Probe::kUnknown:
      break;
  }
  return "could not open a TCP link to " + where +
         " (refused, unreachable, wrong key, or the machine number already connected)";
}

}  // namespace tolvactl
