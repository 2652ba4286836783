// Help that shows, for every subcommand, the flags tolvactl takes everywhere
// (the target, the key, --json, ...): they may stand after the subcommand,
// and a user reading `tolvactl logs --help` should not have to know that
// they are the root's.
#pragma once

#include <CLI/CLI.hpp>

namespace tolvactl {

// Gives `root` (and the subcommands added to it afterwards) that help.
void ShowGlobalFlagsInHelp(CLI::App& root);

}  // namespace tolvactl
