// Every tolvactl subcommand lives in commands/<name>.cpp and registers
// itself with
//
//   TOLVACTL_COMMAND(name) {
//     auto* command = app.add_subcommand("name", "what it does");
//     command->callback([&globals] { ... });
//   }
//
// The build finds those files by themselves. A callback reports failure by
// throwing Failure; main turns that into the message and exit status.
#pragma once

#include <CLI/CLI.hpp>

#include "failure.h"
#include "report.h"
#include "target.h"

namespace tolvactl {

struct Globals {
  TargetOptions target;
  bool json = false;
};

}  // namespace tolvactl

#define TOLVACTL_COMMAND(name) \
  void tolvactl_command_##name(CLI::App& app, ::tolvactl::Globals& globals)
