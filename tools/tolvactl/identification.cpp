#include "identification.h"

namespace tolvactl {

void AddIdentification(Report& report, int32_t /*machine*/) {
  // Connection::Open only returns once identification was answered.
  report.Add("identified", true);
}

}  // namespace tolvactl
