/*
 * Wraps the library's exports for the tests and keeps one table of transport calls, filled by the
 * platform's LoadTransportCalls.
 */
#include "e2e/fixture.h"

#include "e2e/host_platform.h"

namespace e2e {

std::unique_ptr<tvlink::RelayServer> StartRelay() { return tvlink::StartRelay("127.0.0.1", 0); }

int32_t ConnectTcp(int32_t machine, const Terminal& terminal, int32_t key) {
  Bstr address(terminal.Host());
  return _ConnectTcpip(machine, address.get(), terminal.Port(), key);
}

const TransportCalls& Transport() {
  // Loaded on first use, then shared; if loading throws, the next call tries again.
  static const TransportCalls calls = LoadTransportCalls();
  return calls;
}

int32_t MachineFamily(int32_t machine) {
  int32_t family = -1;
  int32_t version = -1;
  if (TolvaGetMachineIdentity(machine, &family, &version) != 1) return -1;
  return family;
}

}  // namespace e2e
