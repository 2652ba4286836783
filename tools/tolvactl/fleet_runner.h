// The fleet runner: the command line again, once per terminal, each run a
// child tolvactl of its own (child_process.h) told its terminal by
// --fleet-member, at most `jobs` at once. A child's output is its own, so
// commands print as they always do; the runner prefixes each line with the
// terminal's name (or wraps each JSON result in an object naming it) and
// prints the terminals in the file's order.
#pragma once

#include <string>
#include <vector>

namespace tolvactl {

struct FleetRun {
  std::vector<std::string> members;  // the terminals' names
  std::vector<std::string> words;    // the command line after the program's name
  unsigned jobs = 8;
  bool json = false;
};

// In every word, {terminal} stands for the terminal's name: one output file
// each.
inline constexpr char kTerminalPlaceholder[] = "{terminal}";

// Runs the command on every terminal and prints the results; returns the
// exit status: 0, or 1 when any terminal failed (named on standard error).
int RunOnEveryTerminal(const FleetRun& run);

}  // namespace tolvactl
