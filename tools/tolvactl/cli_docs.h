// The bash completion script and the manual page of tolvactl, made from the
// command definitions themselves (the CLI11 tree main builds), so that both
// stay true as subcommands and flags change. The build writes them with
// `tolvactl completion bash` and `tolvactl man-page`.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>

namespace tolvactl {

void WriteBashCompletion(std::ostream& out, const CLI::App& root);
void WriteManPage(std::ostream& out, const CLI::App& root, const char* version);

}  // namespace tolvactl
