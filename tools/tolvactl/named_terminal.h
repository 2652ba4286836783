// Terminals by name, from the shared file of terminals (tolva_terminals.h):
// `tolvactl -t front-door logs general` needs no address, and no key on the
// command line where the process list shows it.
#pragma once

#include <tolva_terminals.h>

#include <filesystem>
#include <string>

namespace tolvactl {

using tolva_terminals::NamedTerminal;

// Where the file of terminals is looked for.
std::filesystem::path TerminalsFile();

// The terminal of that name from the file; throws UsageError when the file
// is missing or malformed or has no such terminal, saying which.
NamedTerminal LookUpTerminal(const std::string& name);

}  // namespace tolvactl
