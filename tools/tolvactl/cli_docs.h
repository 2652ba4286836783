// The manual page of tolvactl, made from the command definitions themselves
// (command_tree.h), so that it stays true as subcommands and flags change.
// The build writes it with `tolvactl man-page`; the completion scripts come
// from the same tree (completion_scripts.h).
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>

namespace tolvactl {

void WriteManPage(std::ostream& out, const CLI::App& root, const char* version);

}  // namespace tolvactl
