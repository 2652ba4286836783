// "Did you mean": the subcommand name closest to a word the user typed.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tolvactl {

// The subcommand of `parent` whose name is within two edits of `word`, or
// that `word` begins; empty when none is that close.
std::string ClosestSubcommand(const CLI::App& parent, const std::string& word);

// After a failed parse: when the first word left over stands where a
// subcommand was due, the words to print, naming the subcommand meant when
// one is close ("unknown subcommand 'inof' for tolvactl; did you mean
// 'info'? (tolvactl help lists them)"); else empty.
std::string UnknownSubcommandWords(CLI::App& app);

}  // namespace tolvactl
