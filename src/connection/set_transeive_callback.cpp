// _SetTranseiveCallback: the transport's packet trace hook, passed through
// (docs/transport.md). The export keeps the historical spelling.
#include "connection/tvlink_adapter.h"
#include "frame/export.h"

using namespace tolva;
using namespace tolva::transport;

int32_t _SetTranseiveCallback(intptr_t value1, intptr_t value2, intptr_t value3, intptr_t value4) {
  return Firewall(0, [&] { return TransportSetCallback(value1, value2, value3, value4); });
}
