// The command definitions (the CLI11 tree main builds) as the manual page
// and the completion scripts read them: the subcommands and flags a user
// sees, the choices a flag or an argument takes.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace tolvactl {

// The subcommands a user sees (an empty group hides one).
std::vector<const CLI::App*> Shown(const CLI::App& app);
std::vector<const CLI::Option*> Flags(const CLI::App& app);
std::vector<const CLI::Option*> Positionals(const CLI::App& app);
// "-t", "--terminal".
std::vector<std::string> Names(const CLI::Option& option);
bool TakesValue(const CLI::Option& option);
bool IsHelp(const CLI::Option& option);
// "general super" from a type name such as "TEXT:{general,super}"; empty
// for an option without a fixed set of choices.
std::string Choices(const CLI::Option& option);
// An argument that names a file (FILE, or "file|-").
bool NamesFile(const CLI::Option& option);
// Every subcommand path below app, depth first: "", "logs", "bells set".
void Walk(const CLI::App& app, const std::string& path,
          const std::function<void(const CLI::App&, const std::string&)>& visit);
std::string Join(const std::vector<std::string>& words);

}  // namespace tolvactl
