// What the tagged-text tests share: texts as BSTR variables (those of
// tests/support), and how a host of each build sees a field that cannot be
// delivered.
#pragma once

#include <tolva.h>

#include <cstdint>
#include <functional>
#include <string>

#include "support/bstr.h"

namespace tolva::testing_xml {

using testing_support::BstrVariable;

// What a field failure looked like to the host.
struct Outcome {
  int32_t result;   // the export's result (-1 when it did not return)
  uint32_t status;  // TOLVA_XML_FIELD_FAILURE, or 0
};

// Runs call as a host of this build would: on Windows inside a structured
// exception handler, on Linux reading the thread's field status after it.
Outcome Call(const std::function<int32_t()>& call);

}  // namespace tolva::testing_xml
