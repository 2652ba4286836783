// The three connects, each with what the transport answers for it to
// succeed: the table both torture tests fail step by step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace robustness {

struct ConnectCase {
  const char* name;
  int32_t machine;  // the number the connect gives the machine
  // A relay link is numbered anew by each open: one left open after a
  // failed connect is never closed. A TCP or serial link is closed by the
  // next connect on its number, before it opens.
  bool must_close_link;
  std::function<void()> script;  // what the transport answers, set before each connect
  std::function<int32_t()> connect;
};

// Connects of `machine` (TCP, serial) and a relay link, identified as the
// family and version `identity` (the reply value of command 0x52).
std::vector<ConnectCase> ConnectCases(int32_t machine, uint32_t identity);

// True when, in a fake transport's trace, the last link opened was not
// closed after.
bool LeavesLinkOpen(const std::vector<std::string>& trace);

}  // namespace robustness
