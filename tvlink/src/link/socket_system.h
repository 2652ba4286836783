// What net.cpp needs from the system's sockets beyond the calls POSIX and
// Windows Sockets share: the headers, and a few primitives that
// net_linux.cpp and net_windows.cpp each implement.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "link/net.h"

namespace tvlink::net {

#ifdef _WIN32
using SockLen = int;
inline SOCKET S(Handle h) { return static_cast<SOCKET>(h); }
#else
using SockLen = socklen_t;
inline int S(Handle h) { return h; }
#endif

// The last call failed only because it would have blocked (or a connect is
// under way).
bool WouldBlock();
void CloseSocket(Handle h);
bool SetNonBlocking(Handle h);
// A non-blocking IPv4 socket of `type` (SOCK_STREAM, SOCK_DGRAM), not
// inherited by child processes; kInvalid on failure.
Handle NewSocket(int type);
// The next pending connection on a listener, not inherited by child
// processes; kInvalid when there is none.
Handle AcceptOne(Handle listener);
// Lets a listener bind again at once to the port of one that just closed
// (POSIX; Windows allows that by default).
void AllowAddressReuse(Handle h);

}  // namespace tvlink::net
