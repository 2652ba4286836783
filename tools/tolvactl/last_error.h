// The library's last-error codes in words, for messages and JSON output.
#pragma once

#include <cstdint>
#include <string>

namespace tolvactl {

// A sentence for every code the library stores; unknown codes say so.
std::string LastErrorWords(int32_t code);

// The transport's report on a relay open (the out value of _ConnectP2p).
std::string RelayReportWords(int32_t report);

}  // namespace tolvactl
