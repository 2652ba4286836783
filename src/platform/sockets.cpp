#include "sockets.h"

#ifdef _WIN32
#include <winsock2.h>
#endif

namespace tolva::platform {

void StartSockets() {
#ifdef _WIN32
  WSADATA data;
  // A failure shows up later as failing socket calls; loading goes on.
  (void)WSAStartup(MAKEWORD(2, 2), &data);
#endif
}

}  // namespace tolva::platform
