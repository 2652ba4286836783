// _DotNET and _GetLastError: the exports of the frame itself.
#include "frame/export.h"
#include "frame/last_error.h"
#include "frame/library_state.h"

void _DotNET(void) {
  tolva::Firewall([] { tolva::detail::SetDotNetMode(); });
}

int32_t _GetLastError(int32_t machine, int32_t* code) {
  return tolva::Firewall(0, [&] {
    if (code == nullptr) return 0;
    *code = tolva::kNotDone;
    // The lookup follows the preset, so an unknown machine returns 0 with kNotDone in *code, while
    // a null code returns 0 with nothing written.
    const tolva::ContextPtr context = tolva::Registry().Lookup(machine);
    if (!context) return 0;
    *code = context->LastError;
    return 1;
  });
}
