/*
 * Turns the parsed target into the names of the terminals a command is to run on. A target that
 * cannot mean a fleet returns before the file is read; after that the file's entries are either
 * taken whole or filtered by group. An empty result sends the caller back to the ordinary
 * one-terminal path, while a UsageError stops the command.
 */
#include "fleet_members.h"

#include <algorithm>

#include "failure.h"
#include "named_terminal.h"

namespace tolvactl {
namespace {

using Terminals = std::vector<std::pair<std::string, NamedTerminal>>;

std::vector<std::string> NamesOf(const Terminals& terminals) {
  std::vector<std::string> names;
  for (const auto& [name, terminal] : terminals) names.push_back(name);
  return names;
}

bool InGroup(const NamedTerminal& terminal, const std::string& group) {
  return std::find(terminal.groups.begin(), terminal.groups.end(), group) != terminal.groups.end();
}

}  // namespace

std::vector<std::string> FleetMembers(const TargetOptions& target) {
  // A child of the fleet runner gets the same -t GROUP again; without this return it would start a
  // fleet of its own.
  if (!target.fleet_member.empty()) return {};
  if (!target.all_terminals && target.terminal.empty()) return {};
  const auto file = TerminalsFile();
  Terminals terminals;
  try {
    terminals = tolva_terminals::ReadTerminals(file);
  } catch (const tolva_terminals::TerminalsError& error) {
    // -t NAME reports a missing or broken file as it always has.
    if (!target.all_terminals) return {};
    throw UsageError(error.what());
  }
  if (target.all_terminals) {
    if (terminals.empty()) throw UsageError(file.string() + " holds no terminals");
    return NamesOf(terminals);
  }
  const std::string& name = target.terminal;
  Terminals members;
  std::copy_if(terminals.begin(), terminals.end(), std::back_inserter(members),
               [&name](const auto& entry) { return InGroup(entry.second, name); });
  // No group has this name, so it is left to the one-terminal path, even when no terminal has it
  // either.
  if (members.empty()) return {};
  const bool also_a_terminal =
      std::any_of(terminals.begin(), terminals.end(),
                  [&name](const auto& entry) { return entry.first == name; });
  // With a terminal [hall] and another whose groups hold "hall", -t hall could mean either, so
  // neither is picked.
  if (also_a_terminal) {
    std::string listed;
    for (const auto& [member, terminal] : members) listed += (listed.empty() ? "" : ", ") + member;
    throw UsageError("'" + name + "' in " + file.string() + " names both a terminal ([" + name +
                     "]) and a group (" + listed + "): rename one of them");
  }
  return NamesOf(members);
}

}  // namespace tolvactl
