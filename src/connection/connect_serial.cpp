#include "connection/identify_device.h"
#include "connection/link_opening.h"
#include "connection/pending_machine.h"
#include "connection/tvlink_adapter.h"
#include "events/capture_settings.h"
#include "frame/export.h"
#include "frame/last_error.h"
#include "frame/machine_registry.h"

using namespace tolva;
using namespace tolva::transport;

int32_t _ConnectSerial(int32_t machine, int32_t port, int32_t link_value) {
  return Firewall(0, [&] {
    if (CaptureHoldsSerialPort(port)) return 0;
    const ContextPtr context = Registry().Create(machine);
    if (!context) return 0;
    PendingMachine pending(machine);
    // The default link takes its key from the transport's setting.
    const LinkOpening opening(machine,
                              port != 0 ? static_cast<uint32_t>(link_value) : DefaultLinkKey());
    context->LastError = kNotDone;
    TransportSelectMachine(machine);
    TransportClose();
    const int32_t opened =
        port != 0 ? TransportOpenSerial(port, link_value) : TransportOpenDefaultLink();
    if (opened == 0) return 0;
    context->LinkNumber = machine;
    context->LastError = kSuccess;
    const int32_t identified = IdentifyDevice(*context);
    // A serial line that does not answer is no terminal. The link stays
    // open: the next connect on this number closes it first.
    if (identified != 0) pending.Keep();
    return identified;
  });
}
