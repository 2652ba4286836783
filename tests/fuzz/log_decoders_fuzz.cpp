// libFuzzer target: every log record decoder of the dispatch table over
// record bytes from the input. The first bytes pick the table row, the log
// and the context a decoder consults (device line, extended verify flag,
// machine number); the rest are whole records, each decoded from a copy of
// exactly its size so that a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frame/machine_context.h"
#include "logs/log_dispatch.h"

using namespace tolva;
using namespace tolva::logs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<MachineContext> context = MachineContext::Allocate();
  if (size < 4 || !context) return 0;
  const auto table = LogDispatchTable();
  const LogDispatchRow& row = table[data[0] % table.size()];
  const bool general = (data[1] & 1) != 0;
  context->DeviceLine = data[1] >> 1 & 3;
  context->GeneralLog.ExtendedVerifyFlag = data[1] >> 3 & 1;
  const int32_t machine = data[2];
  const DecodeInput input{*context, machine};
  const uint32_t record_size = general ? row.General.Read.RecordSize : row.Super.Read.RecordSize;
  if (record_size == 0) std::abort();
  for (size_t at = 3; at + record_size <= size; at += record_size) {
    const std::vector<uint8_t> record(data + at, data + at + record_size);
    if (general) {
      const GeneralLogEntry entry = row.General.Decode(record.data(), input);
      (void)entry;
    } else {
      const SuperLogEntry entry = row.Super.Decode(record.data(), input);
      (void)entry;
    }
  }
  return 0;
}
