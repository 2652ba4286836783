// Which terminals a fleet is: every terminal of the file of terminals
// (--all-terminals), or those whose groups = [...] hold the name -t gives.
#pragma once

#include <string>
#include <vector>

#include "target.h"

namespace tolvactl {

// The names of the fleet's terminals in the file's order; empty when the
// target is one terminal (or none, or a child's fleet member). Throws
// UsageError for a name that is both a terminal and a group, and for a
// file with no terminals.
std::vector<std::string> FleetMembers(const TargetOptions& target);

}  // namespace tolvactl
