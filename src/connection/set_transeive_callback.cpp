// _SetTranseiveCallback: the host's own packet trace hook (docs/transport.md).
// Its values pass to the transport unchanged while no link hook is set, and
// are kept for the library's hook to honour while one is
// (connection/link_trace.h). The export keeps the historical spelling.
#include "connection/link_trace.h"
#include "frame/export.h"

using namespace tolva;
using namespace tolva::transport;

int32_t _SetTranseiveCallback(intptr_t value1, intptr_t value2, intptr_t value3, intptr_t value4) {
  return Firewall(0, [&] { return SetHostTrace(value1, value2, value3, value4); });
}
