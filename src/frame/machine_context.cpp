#include "frame/machine_context.h"

#include <array>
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

}  // namespace

MachineContext::MachineContext() {
  SuperLog.Records = BulkArea;
  GeneralLog.Records = BulkArea;
  UserIds.Records8 = BulkArea;
  UserIds.Records12 = BulkArea;
  for (int32_t& code : ManipulationCodeMap) code = kNoManipulationCode;
  for (const auto& entry : kManipulationCodes) ManipulationCodeMap[entry.raw] = entry.host;
}

std::shared_ptr<MachineContext> MachineContext::Allocate() {
  // Default-initialising new leaves the buffers as the allocator gave them:
  // fresh pages that cost nothing until a reader writes them.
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
