// TolvaSetLinkHook: our extension export that tells a host, through a hook
// of its own per machine number, how a link opens and how its blocks come
// and go (connection/link_hooks.h).
#include "connection/link_hooks.h"
#include "frame/export.h"

using namespace tolva;

int32_t TolvaSetLinkHook(int32_t machine, TolvaLinkHook hook, intptr_t context) {
  return Firewall(0, [&] { return SetLinkHook(machine, hook, context) ? 1 : 0; });
}
