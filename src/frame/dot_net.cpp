// _DotNET: switches raw-memory array arguments to the .NET convention.
#include "frame/export.h"
#include "frame/library_state.h"

void _DotNET(void) {
  tolva::Firewall([] { tolva::detail::SetDotNetMode(); });
}
