// A command on a whole fleet: -t GROUP (a group of the file of terminals)
// or --all-terminals runs it on every terminal, through the fleet runner
// (fleet_runner.h), as the fleet rules (fleet_rules.h) allow.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "target.h"

namespace tolvactl {

struct FleetOptions {
  unsigned jobs = 8;  // terminals at once
  bool yes =
      false;  // confirms a change on every terminal, for commands without a --yes of their own
};

void AddFleetOptions(CLI::App& app, FleetOptions& options);

// Thrown once the command ran on a fleet: main ends with this status.
struct FleetFinished {
  int status;
};

// For the moment parsing is complete and no command has run: when the
// target names a fleet, checks that the chosen command may run on one
// (UsageError when not), runs it on every terminal and throws
// FleetFinished; otherwise it returns and the command runs as usual.
// `words` is the command line after the program's name.
void RunOnFleetWhenNamed(const CLI::App& app, const TargetOptions& target,
                         const FleetOptions& fleet, bool json,
                         const std::vector<std::string>& words);

}  // namespace tolvactl
