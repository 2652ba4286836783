#include "bulk_area.h"

#include "frame/last_error.h"
#include "transport/transport_api.h"

namespace tolva::logs {

void ClaimBulkArea(MachineContext& context) {
  context.GeneralLog.Count = context.GeneralLog.Cursor = 0;
  context.SuperLog.Count = context.SuperLog.Cursor = 0;
  context.UserIds.Count = context.UserIds.Cursor = 0;
}

const uint8_t* TakeNextRecord(MachineContext& context, LogList& list, int32_t machine,
                              uint32_t record_size) {
  if (list.Machine != machine) {
    context.LastError = kInvalidRequest;
    return nullptr;
  }
  // A read never stores more than fits, so the bound only matters if the
  // record size changed under the list.
  const uint64_t offset = uint64_t{list.Cursor} * record_size;
  if (list.Cursor >= list.Count || offset + record_size > kBulkAreaSize) {
    context.LastError = kNoData;
    return nullptr;
  }
  context.LastError = kSuccess;
  transport::TransportSelectMachine(machine);
  ++list.Cursor;
  return list.Records + offset;
}

}  // namespace tolva::logs
