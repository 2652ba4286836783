// Host-name resolution through the system's resolver (hosts file, DNS, as
// the system is set up), IPv4 only.
#pragma once

#include <cstdint>
#include <optional>

namespace tolva::platform {

// The first IPv4 address the name resolves to, in host byte order; nothing
// when it does not resolve. Blocks for as long as the resolver takes.
std::optional<uint32_t> LookupIpv4(const char* name);

}  // namespace tolva::platform
