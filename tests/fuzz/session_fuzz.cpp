// libFuzzer target: the library's side of a session with a terminal the
// fuzzer plays. A machine of the family, version and device line the first
// bytes choose is connected over a transport that answers from the rest of
// the input (fuzz_transport.h); the input then picks export after export,
// each one with arguments it accepts, so that every reply parser, log
// reader, list and name decoder and the general operation meet whatever a
// terminal may send. Gets are repeated to walk the lists a read left.
#include <tolva.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frame/library_state.h"
#include "frame/machine_registry.h"
#include "fuzz/fuzz_transport.h"
#include "robustness/export_calls.h"

namespace {

constexpr int32_t kMachine = 1;
constexpr int kGetsPerPick = 16;
// Versions at which some family changes its protocol variant.
constexpr int32_t kVersions[] = {0, 1, 2, 0x10, 0x12, 0x104, 0x105, 0x106, 0x221, 0x312};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t family = data[0] % 12;
  const int32_t version = kVersions[data[1] % (sizeof kVersions / sizeof kVersions[0])];
  const int32_t line = data[2] % 3;  // 2: neither line, which some decoders must survive
  fuzz_transport::Answer(data + 3, size - 3);

  BSTR address = SysAllocString(reinterpret_cast<const OLECHAR*>(u"127.0.0.1"));
  const int32_t connected = _ConnectTcpip(kMachine, &address, 5005, 0);
  SysFreeString(address);
  if (connected == 0) return 0;
  if (const tolva::ContextPtr context = tolva::Registry().Lookup(kMachine)) {
    context->DeviceType = family;
    context->DeviceVersion = version;
    context->DeviceLine = line;
  }

  const auto& exchanges = robustness::ExchangeCalls();
  const auto& locals = robustness::LocalCalls();
  const size_t choices = exchanges.size() + locals.size();
  while (!fuzz_transport::Exhausted()) {
    const size_t pick = fuzz_transport::TakeByte() % choices;
    if (pick < exchanges.size()) {
      const int32_t result = exchanges[pick].run(kMachine);
      int32_t code = 0;
      if (_GetLastError(kMachine, &code) != 1) std::abort();  // the machine stays connected
      (void)result;
    } else {
      const auto& local = locals[pick - exchanges.size()];
      for (int i = 0; i < kGetsPerPick && local.run(kMachine) != 0; ++i) {
      }
    }
  }
  _DisconnectAll();
  return 0;
}
