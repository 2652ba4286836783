// Why a TCP link did not open, for the user: after the library's connect
// failed, one plain connect to the same address tells a refused port and an
// address that does not answer apart from a port that takes connections, and
// how far the link got (link_watch.h) what such a port did with the link.
// An address outside TVLINK_ALLOWED_NETWORKS is not probed.
#pragma once

#include <cstdint>
#include <string>

#include "link_watch.h"

namespace tolvactl {

// Words for the failed open of a link to host:port (a dotted IPv4 address).
std::string TcpFailureWords(const std::string& host, uint16_t port, LinkStage stage);

}  // namespace tolvactl
