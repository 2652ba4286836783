// Why a TCP link did not open, for the user: after the library's connect
// failed, one plain connect to the same address tells a refused port, an
// address that does not answer and a terminal that refused the link apart.
// An address outside TVLINK_ALLOWED_NETWORKS is not probed.
#pragma once

#include <cstdint>
#include <string>

namespace tolvactl {

// Words for the failed open of a link to host:port (a dotted IPv4 address).
std::string TcpFailureWords(const std::string& host, uint16_t port);

}  // namespace tolvactl
