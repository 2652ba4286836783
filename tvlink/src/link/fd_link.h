// A link over a POSIX descriptor of a serial line (a tty, or the master side
// of a pseudo-terminal). The descriptor must be non-blocking.
#pragma once

#include <memory>

#include "link/link.h"

namespace tvlink {

// Takes ownership of fd.
std::unique_ptr<Link> MakeFdLink(int fd, LinkTraits traits);

}  // namespace tvlink
