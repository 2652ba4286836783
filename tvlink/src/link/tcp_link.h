// A link over a connected TCP socket (also what a relay bridge is, once set
// up). The socket is non-blocking; every wait honours the deadline.
#pragma once

#include <memory>

#include "link/link.h"
#include "link/net.h"

namespace tvlink {

std::unique_ptr<Link> MakeTcpLink(net::Socket socket);

// Connects to address:port within the deadline; kClosed once `waker` (if
// given) was woken.
IoStatus ConnectTcp(uint32_t address, uint16_t port, Deadline deadline, std::unique_ptr<Link>& out,
                    const net::Waker* waker = nullptr);

}  // namespace tvlink
