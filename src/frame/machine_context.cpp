#include "frame/machine_context.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace tolva {
namespace {

// Raw super-log manipulation codes with a meaning for the host; every other
// index maps to kNoManipulationCode.
struct ManipulationCodeEntry {
  uint8_t raw;
  uint8_t host;
};
constexpr std::array<ManipulationCodeEntry, 13> kManipulationCodes{{
    {5, 9},
    {6, 3},
    {7, 3},
    {8, 3},
    {10, 5},
    {11, 6},
    {12, 7},
    {13, 8},
    {14, 10},
    {20, 13},
    {23, 3},
    {32, 3},
    {33, 14},
}};

// Zeroes the bytes unless they are zero already. A context freshly mapped by
// the allocator reads as zero without its pages becoming resident, so an idle
// connection keeps costing little; one made from memory the allocator had
// handed out before holds that memory's leftovers, which must never reach a
// terminal.
void ZeroUnlessZero(uint8_t* bytes, size_t size) {
  if (std::any_of(bytes, bytes + size, [](uint8_t byte) { return byte != 0; })) {
    std::memset(bytes, 0, size);
  }
}

}  // namespace

MachineContext::MachineContext() {
  // The first block of a backup-number-17 write starts with the template
  // buffer: zeros until a template has passed through it.
  ZeroUnlessZero(TemplateBuffer, kTemplateBufferSize);
  ZeroUnlessZero(LargeRecordBuffer, kLargeRecordBufferSize);
  SuperLog.Records = BulkArea;
  GeneralLog.Records = BulkArea;
  UserIds.Records8 = BulkArea;
  UserIds.Records12 = BulkArea;
  for (int32_t& code : ManipulationCodeMap) code = kNoManipulationCode;
  for (const auto& entry : kManipulationCodes) ManipulationCodeMap[entry.raw] = entry.host;
}

std::shared_ptr<MachineContext> MachineContext::Allocate() {
  // Default-initialising new leaves the bulk area as the allocator gave it:
  // fresh pages that cost nothing until a reader writes them. The two
  // transfer buffers start zeroed (the constructor).
  std::unique_ptr<MachineContext> context(new (std::nothrow) MachineContext);
  if (!context) return nullptr;
  try {
    return std::shared_ptr<MachineContext>(std::move(context));
  } catch (...) {
    return nullptr;  // the control block did not fit; context frees itself
  }
}

int32_t MapManipulationCode(const MachineContext& context, uint32_t raw_code) {
  if (raw_code >= kManipulationCodeCount) return kNoManipulationCode;
  return context.ManipulationCodeMap[raw_code];
}

}  // namespace tolva
