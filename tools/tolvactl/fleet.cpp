/*
 * Decides, once parsing is complete, whether the command line goes to a fleet. FleetMembers turns
 * the target into names; with none, control returns and the command runs as usual. Otherwise the
 * chosen subcommands are joined into a command name, its rule is looked up and checked against the
 * parsed options, and the runner starts a child for each terminal. The runner's status leaves as
 * an exception, so the chosen command does not also run in this process.
 */
#include "fleet.h"

#include "failure.h"
#include "fleet_members.h"
#include "fleet_rules.h"
#include "fleet_runner.h"

namespace tolvactl {
namespace {

// The chosen subcommands, outermost first.
std::vector<const CLI::App*> ChosenCommands(const CLI::App& app) {
  std::vector<const CLI::App*> chain;
  for (const CLI::App* at = &app; !at->get_subcommands().empty();) {
    at = at->get_subcommands().front();
    chain.push_back(at);
  }
  return chain;
}

// The option `name` nearest the chosen command, looking outwards: a
// command's own --yes before the one of tolvactl itself.
const CLI::Option* NearestOption(const std::vector<const CLI::App*>& chain, const CLI::App& app,
                                 const std::string& name) {
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (const CLI::Option* option = (*at)->get_option_no_throw(name)) return option;
  }
  return app.get_option_no_throw(name);
}

bool Given(const CLI::Option* option) { return option != nullptr && option->count() > 0; }

std::string Value(const CLI::Option* option) {
  // An option the command does not have and one that was not given both read as empty, so callers
  // need no null check.
  return Given(option) ? option->results().front() : std::string();
}

void CheckAllowed(const FleetRule& rule, const std::string& command,
                  const std::vector<const CLI::App*>& chain, const CLI::App& app) {
  const std::string fleet = "a fleet (-t GROUP or --all-terminals)";
  if (rule.use == FleetUse::kNotOnFleet) {
    throw UsageError(command + " does not run on " + fleet + ": " + std::string(rule.why));
  }
  if (rule.use == FleetUse::kChoosesItsOwn) {
    throw UsageError(command +
                     " chooses its terminals itself: -t NAME, or --group G or "
                     "--all-terminals after " +
                     command);
  }
  // A missing option counts as not given, so a command without --dry-run passes only with --yes.
  if (rule.use == FleetUse::kChanges && !Given(NearestOption(chain, app, "--dry-run")) &&
      !Given(NearestOption(chain, app, "--yes"))) {
    throw UsageError(command + " changes every terminal of the fleet: confirm with --yes" +
                     (NearestOption(chain, app, "--dry-run") ? " (or look first with --dry-run)"
                                                             : std::string()));
  }
  // One stream cannot be read in full by several children, so '-' is refused before any of them
  // starts.
  if (!rule.input.empty() && Value(NearestOption(chain, app, std::string(rule.input))) == "-") {
    throw UsageError(command + " on " + fleet +
                     " cannot share standard input among the terminals: give a file");
  }
  // `logs --out all.csv` would have the children write over one another's file and is refused;
  // `--out {terminal}.csv` passes, as do '-' and an option left out.
  if (!rule.output.empty()) {
    const std::string file = Value(NearestOption(chain, app, std::string(rule.output)));
    if (!file.empty() && file != "-" && file.find(kTerminalPlaceholder) == std::string::npos) {
      throw UsageError(command + " on " + fleet + " writes one file per terminal: put " +
                       kTerminalPlaceholder + " in the name, e.g. '" + kTerminalPlaceholder +
                       ".out', for the terminal's name");
    }
  }
}

}  // namespace

void AddFleetOptions(CLI::App& app, FleetOptions& options) {
  // The range keeps zero out, so at least one child can run.
  app.add_option("--jobs", options.jobs,
                 "with -t GROUP or --all-terminals: terminals at once (default 8)")
      ->check(CLI::Range(1u, 256u));
  app.add_flag("--yes", options.yes,
               "with -t GROUP or --all-terminals: change every terminal without asking");
}

void RunOnFleetWhenNamed(const CLI::App& app, const TargetOptions& target,
                         const FleetOptions& fleet, bool json,
                         const std::vector<std::string>& words) {
  const std::vector<std::string> members = FleetMembers(target);
  if (members.empty()) return;
  const std::vector<const CLI::App*> chain = ChosenCommands(app);
  std::string command;
  // Gives the spelling the rule table uses: the chain settings, set becomes "settings set".
  for (const CLI::App* sub : chain) command += (command.empty() ? "" : " ") + sub->get_name();
  CheckAllowed(FleetRuleFor(command), command, chain, app);
  throw FleetFinished{RunOnEveryTerminal({members, words, fleet.jobs, json})};
}

}  // namespace tolvactl
