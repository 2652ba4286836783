// TolvaGetLogAnnouncement: our extension export that tells a host how many
// records the terminal announced for a log read, and how large they are,
// during the read (from the transport's trace hook) and after it.
#include "frame/machine_call.h"

using namespace tolva;

int32_t TolvaGetLogAnnouncement(int32_t machine, uint32_t* records, uint32_t* record_size) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (records == nullptr || record_size == nullptr) return 0;
    *records = context.Announced.Records;
    *record_size = context.Announced.RecordSize;
    return 1;
  });
}
