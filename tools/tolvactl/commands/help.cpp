// tolvactl help [SUBCOMMAND...]: the help of tolvactl or of one subcommand,
// the same text as --help.
#include <iostream>

#include "command.h"

TOLVACTL_COMMAND(help) {
  (void)globals;
  auto* command = app.add_subcommand("help", "print this help, or a subcommand's");
  static std::vector<std::string> words;
  command->add_option("subcommand", words, "e.g. logs, or bells set");
  command->callback([&app] {
    const CLI::App* shown = &app;
    std::string path = "tolvactl";
    for (const std::string& word : words) {
      const CLI::App* next = nullptr;
      for (const CLI::App* sub : shown->get_subcommands({})) {
        if (sub->get_name() == word) next = sub;
      }
      if (next == nullptr || next->get_name() == "help") {
        throw tolvactl::UsageError("help: no subcommand '" + word + "' (tolvactl help lists them)");
      }
      shown = next;
      path += " " + word;
    }
    // Formatted directly: App::help would show the chosen subcommand, help.
    std::cout << shown->get_formatter()->make_help(shown, path, CLI::AppFormatMode::Normal);
  });
}
