// tolvactl completion bash|zsh|fish, tolvactl man-page: the completion
// scripts and the manual page, made from the command definitions
// (completion_scripts.h, cli_docs.h); tolvactl terminal-names, the names the
// scripts offer after -t.
#include <iostream>

#include "cli_docs.h"
#include "command.h"
#include "completion_scripts.h"
#include "named_terminal.h"

TOLVACTL_COMMAND(completion) {
  (void)globals;
  auto* command = app.add_subcommand(
      "completion",
      "print the completion script of a shell (source it, or install it where the shell looks: "
      "share/bash-completion/completions, share/zsh/site-functions, "
      "share/fish/vendor_completions.d)");
  static std::string shell;
  command->add_option("shell", shell, "the shell")
      ->required()
      ->check(CLI::IsMember({"bash", "zsh", "fish"}));
  command->callback([&app] {
    if (shell == "bash") tolvactl::WriteBashCompletion(std::cout, app);
    if (shell == "zsh") tolvactl::WriteZshCompletion(std::cout, app);
    if (shell == "fish") tolvactl::WriteFishCompletion(std::cout, app);
  });

  // For the build, which installs it; hidden from the help.
  auto* man = app.add_subcommand("man-page", "print the manual page (troff)")->group("");
  man->callback([&app] { tolvactl::WriteManPage(std::cout, app, TOLVACTL_VERSION); });

  // For the completion scripts: nothing, and no error, without a file.
  auto* names =
      app.add_subcommand("terminal-names", "print the names of the file of terminals")->group("");
  names->callback([] {
    try {
      for (const auto& [name, terminal] :
           tolva_terminals::ReadTerminals(tolvactl::TerminalsFile())) {
        std::cout << name << '\n';
      }
    } catch (const std::exception&) {
      // A missing or malformed file offers no names; -t NAME will say why.
    }
  });
}
