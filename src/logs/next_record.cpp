#include "logs/next_record.h"

#include "connection/tvlink_adapter.h"
#include "frame/last_error.h"

namespace tolva::logs {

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
