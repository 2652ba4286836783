// The host part of --tcp, --relay and a terminal's tcp: a dotted IPv4
// address, or a host name that tolvactl resolves itself, because the
// library connects to dotted addresses only.
#pragma once

#include <string>

namespace tolvactl {

// Four numbers 0..255 with dots between them.
bool IsIpv4(const std::string& text);

// Why `host` is neither a dotted IPv4 address nor a host name; empty when it
// is one of them. Digits and dots alone are taken as a mistyped address.
std::string HostProblem(const std::string& host);

// The dotted IPv4 address of `host`: itself when it is one, else its first
// IPv4 address from the system's resolver. Throws Failure saying that the
// name does not resolve, and why.
std::string ResolveIpv4(const std::string& host);

}  // namespace tolvactl
