// Commands that erase or switch off (clear, poweroff, a bells write that
// leaves no bell on): they connect first, then ask, naming the terminal,
// unless --yes; --dry-run says what would be sent and sends nothing.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "target.h"

namespace tolvactl {

struct EraseOptions {
  bool yes = false;
  bool dry_run = false;
};

void AddEraseOptions(CLI::App& command, EraseOptions& options);

// True when the command is to send `call` now. `action` names what it does
// and to which terminal ("switch off the family-3 terminal at ...", see
// Connection::Words). On a dry run it prints what would be sent (with `json`
// as {"dry_run": true, "action", "call"}) and returns false; otherwise it
// asks unless --yes, and throws Failure on a no.
bool GoAhead(const EraseOptions& options, const std::string& action, const std::string& call,
             bool json);

}  // namespace tolvactl
