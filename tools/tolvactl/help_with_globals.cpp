/*
 * Adds the root's options to the help of each subcommand by overriding the formatter's footer. The
 * footer climbs to the root from the command being shown, lists the root's flags there, and then
 * appends the usual footer.
 */
#include "help_with_globals.h"

#include <memory>
#include <string>

namespace tolvactl {
namespace {

class HelpWithGlobals : public CLI::Formatter {
 public:
  std::string make_footer(const CLI::App* app) const override {
    const CLI::App* root = app;
    while (root->get_parent() != nullptr) root = root->get_parent();
    std::string globals;
    if (root != app) {
      const auto flags = root->get_options([](const CLI::Option* option) {
        // An empty group is how CLI11 hides an option, so hidden ones stay hidden here.
        return option->nonpositional() && !option->get_group().empty() &&
               option->get_name() != "--help" && option->get_name() != "--version";
      });
      globals = make_group("Global options (before or after the subcommand)", false, flags);
    }
    return globals + CLI::Formatter::make_footer(app);
  }
};

}  // namespace

void ShowGlobalFlagsInHelp(CLI::App& root) { root.formatter(std::make_shared<HelpWithGlobals>()); }

}  // namespace tolvactl
