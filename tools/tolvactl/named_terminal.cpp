#include "named_terminal.h"

#include "failure.h"

namespace tolvactl {

std::filesystem::path TerminalsFile() { return tolva_terminals::DefaultTerminalsFile(); }

NamedTerminal LookUpTerminal(const std::string& name) {
  try {
    return tolva_terminals::LookUpTerminal(TerminalsFile(), name);
  } catch (const tolva_terminals::TerminalsError& error) {
    throw UsageError(error.what());
  }
}

}  // namespace tolvactl
