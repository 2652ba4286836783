/*
 * Holds the table of fleet rules and finds the one for a command. The lookup walks the whole table
 * and keeps the longest rule that covers the command's words, starting from a fallback that
 * refuses fleets. A command added without a row is therefore refused, unless a row for the words
 * above it covers it.
 */
#include "fleet_rules.h"

#include <array>

namespace tolvactl {
namespace {

using enum FleetUse;

// Fields are positional: command, use, output, input, why. An empty {} skips one, so "file" is an
// output for backup but an input for restore. Rows may stand in any order, since the longest match
// wins.
constexpr std::array kRules = {
    FleetRule{"info", kReads},
    FleetRule{"status", kReads},
    FleetRule{"settings get", kReads},
    FleetRule{"settings set", kChanges},
    FleetRule{"time get", kReads},
    FleetRule{"time set", kChanges},
    FleetRule{"time sync", kChanges},
    FleetRule{"door get", kReads},
    FleetRule{"door set", kChanges},
    FleetRule{"bells get", kReads},
    FleetRule{"bells set", kChanges, {}, "file"},
    FleetRule{"long get", kReads},
    FleetRule{"long set", kChanges, {}, "file"},
    FleetRule{"enable", kChanges},
    FleetRule{"disable", kChanges},
    FleetRule{"user", kChanges},
    FleetRule{"serial", kReads},
    FleetRule{"product", kReads},
    FleetRule{"clear", kChanges},
    FleetRule{"poweroff", kChanges},
    FleetRule{"name get", kReads, "--png"},
    FleetRule{"name set", kChanges},
    FleetRule{"company get", kReads},
    FleetRule{"company set", kChanges},
    FleetRule{"department get", kReads},
    FleetRule{"department set", kChanges},
    FleetRule{"display", kChanges, "--png"},
    FleetRule{"xml send", kChanges, {}, "file"},
    FleetRule{"logs", kReads, "--out"},
    FleetRule{"users", kReads, "--out"},
    FleetRule{"backup", kReads, "file"},
    FleetRule{"restore", kChanges, {}, "file"},
    FleetRule{"enroll get", kReads, "--file"},
    FleetRule{"enroll set", kChanges, {}, "--file"},
    FleetRule{"enroll delete", kChanges},
    FleetRule{"xml get", kNotOnFleet, {}, {}, "it reads a text, not a terminal"},
    FleetRule{"xml add", kNotOnFleet, {}, {}, "it builds a text, not a terminal's"},
    FleetRule{"glyph", kNotOnFleet, {}, {}, "it draws on a simulated terminal of its own"},
    FleetRule{"lookup", kNotOnFleet, {}, {}, "it asks the resolver, not a terminal"},
    FleetRule{"events", kNotOnFleet, {}, {}, "it listens on one channel"},
    FleetRule{"users plan", kChoosesItsOwn},
    FleetRule{"users sync", kChoosesItsOwn},
    FleetRule{"users pull", kChoosesItsOwn},
    FleetRule{"users changes", kChoosesItsOwn},
    FleetRule{"sync", kChoosesItsOwn},
    FleetRule{"records", kChoosesItsOwn},
};

// Its empty command has length 0, so any row that covers the words replaces it.
constexpr FleetRule kNoRule{"", kNotOnFleet, {}, {}, "it talks to no terminal"};

// True when `rule` names `words` or the words above them.
bool Covers(std::string_view rule, std::string_view words) {
  // The match must end at a word boundary: "user" covers "user" and "user add" but not "users",
  // where an 's' follows. The index is read only when `words` is longer than the rule.
  return words.starts_with(rule) && (words.size() == rule.size() || words[rule.size()] == ' ');
}

}  // namespace

// The result refers to a constant of this file, so it stays valid for the whole run.
const FleetRule& FleetRuleFor(const std::string& words) {
  const FleetRule* best = &kNoRule;
  for (const FleetRule& rule : kRules) {
    if (Covers(rule.command, words) && rule.command.size() > best->command.size()) best = &rule;
  }
  return *best;
}

}  // namespace tolvactl
