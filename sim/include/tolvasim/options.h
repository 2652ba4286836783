// The command line of tolva-sim: one terminal from the top-level flags, or
// one per --terminal "FLAGS" given.
#pragma once

#include <tolvasim/terminal.h>

#include <string>
#include <vector>

namespace tolvasim {

struct CommandLine {
  std::vector<TerminalOptions> terminals;
  // Also write the ready lines to this file (for a parent that cannot read
  // our standard output: a Windows program under wine), and stop once the
  // file is deleted.
  std::string ready_file;
  // Stop after this many seconds whatever happens; 0: never.
  uint32_t lifetime_s = 0;
  // Whenever this file appears, write each terminal's state to its --state
  // file, then delete it: how a parent reads the state of a running terminal.
  std::string save_request_file;
  // Whenever this file appears, replace each terminal's state with what its
  // --state file holds, then delete it: how a parent changes a running
  // terminal's state between exchanges.
  std::string load_request_file;
  // Once every terminal has stopped, write the exit status here: for a parent
  // that cannot wait for us.
  std::string stopped_file;
  // Write a PNG picture of every glyph name a terminal stores or is asked
  // for into this folder (docs/simulator.md).
  std::string glyph_pictures;
  // Write what every terminal sends and receives to this capture file
  // (tolvasim/capture_file.h).
  std::string pcap_file;
  bool show_help = false;
  std::string help;
};

// Throws std::runtime_error with a message for the user on bad flags.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "0x1A", "26" or "0b11010": a 32-bit unsigned number; throws on anything else.
uint32_t ParseNumber(const std::string& text, const std::string& what);

}  // namespace tolvasim
