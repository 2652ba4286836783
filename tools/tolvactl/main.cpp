// tolvactl: administer a terminal from the command line through the
// terminal library's exports, as any host program would.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin_call.h"
#include "command.h"
#include "fleet.h"
#include "generated/commands.h"
#include "help_with_globals.h"
#include "last_error.h"
#include "report.h"
#include "suggest.h"
#include "utf8_console.h"

namespace {

// --json among the words, before a "--" that ends the flags: the parse may
// fail before the flag is taken, and a failure is still printed as JSON.
bool JsonAsked(int argc, char** argv) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (std::string_view(argv[i]) == "--json") return true;
  }
  return false;
}

// A failure with --json: also one object on standard output.
void PrintJsonFailure(const std::string& words, std::optional<int32_t> last_error) {
  nlohmann::ordered_json out{{"ok", false}, {"error", words}};
  if (last_error) {
    out["last_error"] = *last_error;
    out["reason"] = tolvactl::LastErrorWords(*last_error);
  }
  std::cout << tolvactl::JsonText(out, 2) << '\n';
}

}  // namespace

int main(int raw_argc, char** raw_argv) {
  tolvactl::Utf8CommandLine command_line(raw_argc, raw_argv);
  const int argc = command_line.Count();
  char** argv = command_line.Words();
  tolvactl::UseUtf8Console();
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
  tolvactl::ShowGlobalFlagsInHelp(app);
  tolvactl::Globals globals;
  tolvactl::AddTargetOptions(app, globals.target);
  app.add_flag("--json", globals.json, "print the result as JSON");
  tolvactl::FleetOptions fleet;
  tolvactl::AddFleetOptions(app, fleet);
  tolvactl::AddAllCommands(app, globals);
  // Before the chosen command runs: a fleet runs it once per terminal instead.
  app.parse_complete_callback([&] {
    tolvactl::RunOnFleetWhenNamed(app, globals.target, fleet, globals.json,
                                  std::vector<std::string>(argv + 1, argv + argc));
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A word that is no subcommand gets a "did you mean"; the rest CLI11's words.
    const bool json = JsonAsked(argc, argv);
    if (const std::string words = tolvactl::UnknownSubcommandWords(app); !words.empty()) {
      if (json) PrintJsonFailure(words, std::nullopt);
      std::cerr << "tolvactl: " << words << '\n';
      return 2;
    }
    // --help and --version end the parse too, with status 0 and no failure.
    if (app.exit(error) == 0) return 0;
    if (json) PrintJsonFailure(error.what(), std::nullopt);
    return 2;
  } catch (const tolvactl::FleetFinished& finished) {
    return finished.status;
  } catch (const tolvactl::Failure& failure) {
    // A usage error is the caller's to mend (2); the rest the terminal's or the link's (1).
    const bool usage = dynamic_cast<const tolvactl::UsageError*>(&failure) != nullptr;
    if (globals.json || JsonAsked(argc, argv))
      PrintJsonFailure(failure.what(), failure.last_error());
    std::cerr << "tolvactl: " << failure.what() << '\n';
    return usage ? 2 : 1;
  } catch (const nlohmann::json::exception& error) {
    const std::string words = "the JSON file: " + tolvactl::JsonErrorWords(error);
    if (globals.json) PrintJsonFailure(words, std::nullopt);
    std::cerr << "tolvactl: " << words << '\n';
    return 1;
  } catch (const std::exception& error) {
    if (globals.json) PrintJsonFailure(error.what(), std::nullopt);
    std::cerr << "tolvactl: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
