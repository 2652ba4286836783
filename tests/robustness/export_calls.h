// Every export that acts on one connected machine, called with arguments it
// accepts, for the tests that check what all of them do alike: against an
// unknown or disconnected machine, racing a disconnect.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace robustness {

struct ExportCall {
  const char* name;
  int32_t failure;  // what the export returns when it fails or the machine is unknown
  std::function<int32_t(int32_t machine)> run;
};

// The exports that talk to the terminal; on a family-8 terminal (0x00083600)
// each one's first transport call after selecting the machine is a command.
const std::vector<ExportCall>& ExchangeCalls();

// The per-machine exports that answer without talking to the terminal.
const std::vector<ExportCall>& LocalCalls();

}  // namespace robustness
