#include "robustness/connect_cases.h"

#include <tolva.h>

#include "fake_transport/fake_trace.h"
#include "support/bstr.h"

namespace robustness {

std::vector<ConnectCase> ConnectCases(int32_t machine, uint32_t identity) {
  // Made once, before any test arms a failure.
  static testing_support::Bstr address(u"10.0.0.1");
  static testing_support::Bstr device(u"1A2B");
  constexpr int32_t kRelayLink = 0x40000001;
  const auto identify = [identity] { fake::Reply(1, identity); };
  return {
      {"_ConnectTcpip", machine, false, identify,
       [machine] { return _ConnectTcpip(machine, address.get(), 5005, 0); }},
      {"_ConnectSerial", machine, false, identify,
       [machine] { return _ConnectSerial(machine, 1, 0); }},
      {"_ConnectP2p", kRelayLink, true,
       [identify] {
         fake::Returns(kFakeOpenP2p, kRelayLink);
         identify();
       },
       [] { return _ConnectP2p(device.get(), address.get(), 7000, 0, nullptr); }},
  };
}

bool LeavesLinkOpen(const std::vector<std::string>& trace) {
  bool open = false;
  for (const std::string& call : trace) {
    if (call.rfind("open_", 0) == 0) open = true;
    if (call.rfind("close", 0) == 0) open = false;
  }
  return open;
}

}  // namespace robustness
