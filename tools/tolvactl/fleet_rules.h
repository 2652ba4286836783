// How each command runs on a fleet (-t GROUP, --all-terminals): what it
// does to a terminal, and which of its options name files, as data the
// fleet runner reads. A command's own code knows nothing of fleets.
#pragma once

#include <string>
#include <string_view>

namespace tolvactl {

enum class FleetUse {
  kReads,          // runs on every terminal
  kChanges,        // runs on every terminal once --yes confirms it (or --dry-run)
  kNotOnFleet,     // talks to no terminal, or to one channel: a usage error
  kChoosesItsOwn,  // takes its terminals itself (-t NAME, --group, --all-terminals after it)
};

struct FleetRule {
  std::string_view command;  // the subcommand words; a rule covers the words below it too
  FleetUse use;
  std::string_view output = {};  // its option naming a file it writes: one per terminal
  std::string_view input = {};   // its option naming a file it reads ('-' cannot be shared)
  std::string_view why = {};     // for kNotOnFleet: why not
};

// The rule of the command named by `words` ("clear all", "time get"): the
// one with the most words that starts them. A command with no rule is not
// run on a fleet.
const FleetRule& FleetRuleFor(const std::string& words);

}  // namespace tolvactl
