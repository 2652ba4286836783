// tolvactl completion bash, tolvactl man-page: the bash completion script
// and the manual page, made from the command definitions (cli_docs.h).
#include <iostream>

#include "cli_docs.h"
#include "command.h"

TOLVACTL_COMMAND(completion) {
  (void)globals;
  auto* command =
      app.add_subcommand("completion",
                         "print the bash completion script (source it, or install it as "
                         "/usr/share/bash-completion/completions/tolvactl)");
  static std::string shell;
  command->add_option("shell", shell, "the shell")->required()->check(CLI::IsMember({"bash"}));
  command->callback([&app] { tolvactl::WriteBashCompletion(std::cout, app); });

  // For the build, which installs it; hidden from the help.
  auto* man = app.add_subcommand("man-page", "print the manual page (troff)")->group("");
  man->callback([&app] { tolvactl::WriteManPage(std::cout, app, TOLVACTL_VERSION); });
}
