// Two in-memory links joined back to back, for the unit tests: the channel
// and the sessions run on them without a socket or a device. Test-only, so
// the shipped library carries none of it.
#pragma once

#include <memory>
#include <utility>

#include "link/link.h"

namespace tvlink {

// `traits` says how the channel above should treat the pair (unreliable
// pairs exercise the serial acknowledgement without a device). Bytes written
// before one end shuts down stay readable at the other, as on a socket.
struct MemoryPairOptions {
  LinkTraits traits;
};
std::pair<std::unique_ptr<Link>, std::unique_ptr<Link>> MakeMemoryPair(
    MemoryPairOptions options = {});

}  // namespace tvlink
