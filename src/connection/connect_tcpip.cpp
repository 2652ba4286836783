#include <tolva_common/codepage.h>

#include "connection/address_text.h"
#include "connection/identify_device.h"
#include "connection/link_opening.h"
#include "connection/pending_machine.h"
#include "connection/tvlink_adapter.h"
#include "frame/export.h"
#include "frame/last_error.h"
#include "frame/machine_registry.h"
#include "platform/bstr.h"

using namespace tolva;
using namespace tolva::transport;

int32_t _ConnectTcpip(int32_t machine, BSTR* address, int32_t port, int32_t link_value) {
  return Firewall(0, [&] {
    if (address == nullptr) return 0;
    const std::string text =
        common::WideToMultiByte(platform::BstrView(*address), common::CodePage::ThreadAnsi);
    const std::optional<uint32_t> number = ParseIpv4(text);
    if (!number) return 0;
    const ContextPtr context = Registry().Create(machine);
    if (!context) return 0;
    PendingMachine pending(machine);
    const LinkOpening opening(machine, static_cast<uint32_t>(link_value));
    context->LastError = kNotDone;
    TransportSelectMachine(machine);
    TransportClose();
    const int32_t opened = TransportOpenTcp(*number, static_cast<uint16_t>(port), link_value);
    if (opened == 0) return 0;
    context->LinkNumber = machine;
    context->LastError = kSuccess;
    // The link is up whatever identification gives; an unidentified terminal
    // is served by the baseline variant of every command.
    IdentifyDevice(*context);
    pending.Keep();
    return opened;
  });
}
