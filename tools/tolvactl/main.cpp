// tolvactl: administer a terminal from the command line through the
// terminal library's exports, as any host program would.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "generated/commands.h"
#include "last_error.h"
#include "report.h"
#include "suggest.h"

int main(int argc, char** argv) {
  CLI::App app("tolvactl: talk to a fingerprint, card and password terminal", "tolvactl");
  app.require_subcommand(1);
  // Flags are --words on Windows too, so that a path such as /tmp/bells.json
  // (wine, MSYS) stays a path rather than a Windows-style /option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "tolvactl " TOLVACTL_VERSION);
  // CLI11's own usage errors carry the prefix every other error has.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    return "tolvactl: " + CLI::FailureMessage::simple(failed, error);
  });
  // Target and output flags may come before or after the subcommand.
  app.fallthrough();
  tolvactl::Globals globals;
  tolvactl::AddTargetOptions(app, globals.target);
  app.add_flag("--json", globals.json, "print the result as JSON");
  tolvactl::AddAllCommands(app, globals);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A word that is no subcommand gets a "did you mean"; the rest CLI11's words.
    if (const std::string words = tolvactl::UnknownSubcommandWords(app); !words.empty()) {
      std::cerr << "tolvactl: " << words << '\n';
      return 2;
    }
    return app.exit(error) == 0 ? 0 : 2;
  } catch (const tolvactl::Failure& failure) {
    // A usage error is the caller's to mend (2); the rest the terminal's or the link's (1).
    const bool usage = dynamic_cast<const tolvactl::UsageError*>(&failure) != nullptr;
    if (globals.json) {
      nlohmann::ordered_json out{{"ok", false}, {"error", failure.what()}};
      if (failure.last_error()) {
        out["last_error"] = *failure.last_error();
        out["reason"] = tolvactl::LastErrorWords(*failure.last_error());
      }
      std::cout << tolvactl::JsonText(out, 2) << '\n';
    }
    std::cerr << "tolvactl: " << failure.what() << '\n';
    return usage ? 2 : 1;
  } catch (const nlohmann::json::exception& error) {
    std::cerr << "tolvactl: the JSON file: " << tolvactl::JsonErrorWords(error) << '\n';
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "tolvactl: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
