// The completion scripts of tolvactl for bash, zsh and fish, made from the
// command definitions (command_tree.h) so that they offer exactly the
// subcommands, flags and choices the help shows. They offer the terminals of
// the file of terminals after -t (through the hidden `tolvactl
// terminal-names`), files after a flag or an argument that takes one, and
// each flag's choices. The build writes them with `tolvactl completion SHELL`.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>

namespace tolvactl {

void WriteBashCompletion(std::ostream& out, const CLI::App& root);
void WriteZshCompletion(std::ostream& out, const CLI::App& root);
void WriteFishCompletion(std::ostream& out, const CLI::App& root);

}  // namespace tolvactl
