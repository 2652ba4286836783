#include "erasing.h"

#include <cctype>
#include <iostream>

#include "admin_call.h"
#include "failure.h"
#include "report.h"

namespace tolvactl {

void AddEraseOptions(CLI::App& command, EraseOptions& options) {
  command.add_flag("--yes,-y", options.yes, "do not ask for confirmation");
  command.add_flag("--dry-run", options.dry_run, "say what would be sent, and send nothing");
}

bool GoAhead(const EraseOptions& options, const std::string& action, const std::string& call,
             bool json) {
  if (options.dry_run) {
    if (json) {
      Report report;
      report.Add("dry_run", true);
      report.Add("action", action);
      report.Add("call", call);
      report.Print(std::cout, true);
    } else {
      std::cout << "dry run: would " << action << " with " << call << "; nothing sent\n";
    }
    return false;
  }
  if (options.yes) return true;
  std::string question = action;
  if (!question.empty()) question[0] = static_cast<char>(std::toupper(question[0]));
  if (!Confirm(question + "?")) {
    throw Failure("not confirmed: nothing sent");
  }
  return true;
}

}  // namespace tolvactl
