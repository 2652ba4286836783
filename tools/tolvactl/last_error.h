// The library's last-error codes in words, for messages and JSON output.
#pragma once

#include <cstdint>
#include <string>

namespace tolvactl {

// A sentence for every code the library stores; unknown codes say so.
std::string LastErrorWords(int32_t code);

// The machine's last-error code (5, not done, when none can be read).
int32_t LastErrorOf(int32_t machine);

// True for the codes of a link that no longer carries exchanges: a command
// or data phase that could not be sent (2), a reply that did not arrive (3).
// A terminal that refuses answers with another code, and its link goes on.
bool IsLinkLost(int32_t code);

// The transport's report on a relay open (the out value of _ConnectP2p).
std::string RelayReportWords(int32_t report);

}  // namespace tolvactl
