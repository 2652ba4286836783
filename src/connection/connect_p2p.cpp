#include <tolva_common/codepage.h>
#include <tvlink.h>

#include "connection/address_text.h"
#include "connection/identify_device.h"
#include "connection/pending_machine.h"
#include "connection/tvlink_adapter.h"
#include "frame/export.h"
#include "frame/last_error.h"
#include "frame/library_state.h"
#include "frame/machine_registry.h"
#include "platform/bstr.h"

using namespace tolva;
using namespace tolva::transport;

namespace {

struct RelayTarget {
  uint32_t device_id;
  uint32_t address;
};

std::optional<RelayTarget> ParseRelayTarget(BSTR* device_id, BSTR* relay_address) {
  if (device_id == nullptr || relay_address == nullptr) return std::nullopt;
  const std::string text =
      common::WideToMultiByte(platform::BstrView(*relay_address), common::CodePage::ThreadAnsi);
  const std::optional<uint32_t> address = ParseIpv4(text);
  const std::optional<uint32_t> id = ParseDeviceId(platform::BstrView(*device_id));
  if (!address || !id) return std::nullopt;
  return RelayTarget{*id, *address};
}

}  // namespace

int32_t _ConnectP2p(BSTR* device_id, BSTR* relay_address, int32_t port, int32_t link_value,
                    int32_t* link_info) {
  return Firewall(0, [&] {
    const std::optional<RelayTarget> target = ParseRelayTarget(device_id, relay_address);
    if (!target) {
      // Refused before the transport: the host still learns why, as on
      // every other failure.
      if (link_info != nullptr) *link_info = TVLINK_P2P_BAD_ARGUMENT;
      return 0;
    }
    int32_t info = 0;
    const int32_t link = TransportOpenP2p(target->address, static_cast<uint16_t>(port), link_value,
                                          target->device_id, &info);
    if (link_info != nullptr) *link_info = info;
    if (link == 0) return 0;
    const ContextPtr context = Registry().Create(link);
    if (!context) {
      TransportSelectMachine(link);
      TransportClose();
      return 0;
    }
    PendingMachine pending(link);
    pending.CloseLinkWithIt();  // numbered anew by each open: no later connect closes it
    TransportSelectMachine(link);
    context->LinkNumber = link;
    context->LastError = kSuccess;
    IdentifyDevice(*context);
    pending.Keep();
    return link;
  });
}

int32_t _PrepareP2p(BSTR* device_id, BSTR* relay_address, int32_t port, int64_t value,
                    intptr_t arg1, intptr_t arg2, intptr_t arg3, intptr_t arg4, intptr_t arg5,
                    intptr_t arg6) {
  return Firewall(0, [&] {
    // Held until the lambda returns, so it spans both the parsing and the transport call.
    const SetupBusyClaim claim;
    if (!claim.Claimed()) return 0;
    const std::optional<RelayTarget> target = ParseRelayTarget(device_id, relay_address);
    if (!target) return 0;
    const intptr_t args[6] = {arg1, arg2, arg3, arg4, arg5, arg6};
    return TransportPrepareP2p(target->address, static_cast<uint16_t>(port), target->device_id,
                               value, args);
  });
}
