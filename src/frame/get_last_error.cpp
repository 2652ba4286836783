// _GetLastError: the machine's last-error code. It answers for unknown
// machines too, so it looks the machine up itself rather than through
// MachineCall.
#include "frame/export.h"
#include "frame/last_error.h"
#include "frame/library_state.h"

int32_t _GetLastError(int32_t machine, int32_t* code) {
  return tolva::Firewall(0, [&] {
    if (code == nullptr) return 0;
    *code = tolva::kNotDone;
    const tolva::ContextPtr context = tolva::Registry().Lookup(machine);
    if (!context) return 0;
    *code = context->LastError;
    return 1;
  });
}
