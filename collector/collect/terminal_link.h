// A link to one terminal of the file of terminals, through the library's
// exports (tolva.h): TCP or a relay, with the terminal's key. Disconnects
// when destroyed.
#pragma once

#include <tolva_terminals.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tolva_collect {

// The terminal could not be reached or read; the text says why.
class CollectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalLink {
 public:
  // machine: the number to connect TCP links under (a relay link gets the
  // number the library gives it). Throws CollectError.
  static std::unique_ptr<TerminalLink> Open(const tolva_terminals::NamedTerminal& terminal,
                                            int32_t machine);
  ~TerminalLink();
  TerminalLink(const TerminalLink&) = delete;
  TerminalLink& operator=(const TerminalLink&) = delete;

  int32_t Machine() const { return machine_; }

 private:
  explicit TerminalLink(int32_t machine) : machine_(machine) {}
  int32_t machine_;
};

// The library's last error of the machine (5 when it has none).
int32_t LastError(int32_t machine);

}  // namespace tolva_collect
