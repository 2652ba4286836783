// The command line of tolva-sim: one terminal from the top-level flags, or
// one per --terminal "FLAGS" given.
#pragma once

#include <string>
#include <vector>

#include "tolvasim/terminal.h"

namespace tolvasim {

struct CommandLine {
  std::vector<TerminalOptions> terminals;
  bool show_help = false;
  std::string help;
};

// Throws std::runtime_error with a message for the user on bad flags.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "0x1A", "26" or "0b11010": a 32-bit unsigned number; throws on anything else.
uint32_t ParseNumber(const std::string& text, const std::string& what);

}  // namespace tolvasim
