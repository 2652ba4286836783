// A link over a connected TCP socket (also what a relay bridge is, once set
// up). The socket is non-blocking; every wait honours the deadline.
#pragma once

#include <memory>

#include "link.h"
#include "net.h"

namespace tvlink {

std::unique_ptr<Link> MakeTcpLink(net::Socket socket);

// Connects to address:port within the deadline.
IoStatus ConnectTcp(uint32_t address, uint16_t port, Deadline deadline, std::unique_ptr<Link>& out);

}  // namespace tvlink
