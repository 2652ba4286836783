// Windows: Windows Sockets 2.2, started once when the library loads.
#include <winsock2.h>

#include "platform/sockets.h"

namespace tolva::platform {

void StartSockets() {
  WSADATA data;
  // A failure shows up later as failing socket calls; loading goes on.
  (void)WSAStartup(MAKEWORD(2, 2), &data);
}

}  // namespace tolva::platform
