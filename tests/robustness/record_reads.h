// The reads again, with a terminal that has two records (or user ids) to
// send: against the fake's default answers a read finds none, so its block
// phase would never be tried. script() queues what the terminal answers and
// is called before each run.
#pragma once

#include <functional>
#include <vector>

#include "robustness/export_calls.h"

namespace robustness {

struct ScriptedCall {
  ExportCall call;
  std::function<void()> script;
};

const std::vector<ScriptedCall>& RecordReads();

}  // namespace robustness
