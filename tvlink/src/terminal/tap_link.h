// Hands every byte a link writes and reads to a ConnectionTap (a capture
// file), unchanged. It sits right on the real link, below the fault plan,
// so the tap sees what the wire carried.
#pragma once

#include <tvlink/terminal.h>

#include <memory>

#include "link/link.h"

namespace tvlink {

// The link itself when the options have no tap or the tap declines.
std::unique_ptr<Link> WithTap(std::unique_ptr<Link> link, const ListenOptions& options,
                              const TapConnection& connection);

}  // namespace tvlink
