/*
 * Adds a connected terminal's identity to a report, falling back to a separate version query when
 * the library gives no family.
 */
#include "identification.h"

#include <tolva.h>

#include <cstdio>

namespace tolvactl {

void AddIdentification(Report& report, int32_t machine) {
  // Connection::Open only returns once identification was answered.
  report.Add("identified", true);
  int32_t family = 0;
  int32_t version = 0;
  if (TolvaGetMachineIdentity(machine, &family, &version) == 1) {
    report.Add("family", family);
  } else {
    // The key stays in the report as null, so readers of the output find the same fields either
    // way.
    report.Add("family", nullptr);
    version = _GetInternalFwVer(machine);
  }
  char text[16];
  // Printed in hexadecimal: version 26 becomes "0x1a".
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(version));
  report.Add("version", text);
}

}  // namespace tolvactl
